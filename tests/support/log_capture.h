#pragma once
// Capturing what the code under test logs: std::cout / std::cerr for one
// scope, the application log (orvane::Log2) started in a temporary folder,
// one short-record log stream (orvane::orv_log); splitting text into lines
// and reading files (support/file_contents.h).

#include "support/file_contents.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include "orvane/log2.h"
#include "orvane/orv_log.h"

#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace framory::test {

// Collects what is written to `stream` (std::cout, std::cerr) for one scope.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream) : stream_(stream), old_(stream.rdbuf(buffer_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(old_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return buffer_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* old_;
};

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Starts the application log in a temporary folder for one test, so that the
// test can read the warnings written.
class AppLogCapture {
public:
    AppLogCapture() { orvane::Log2::init(dir_.path().string(), "app", orvane::severity::debug); }
    ~AppLogCapture() { orvane::Log2::shutdown(); }

    // The records so far; stops the log.
    std::vector<std::string> records()
    {
        orvane::Log2::shutdown();
        return lines(readFile(orvane::Log2::logFile("app")));
    }

private:
    TempDir dir_;
    StreamCapture err_{std::cerr};
    StreamCapture out_{std::cout};
};

// Captures one short-record log stream while alive.
class LogCapture {
public:
    explicit LogCapture(orvane::orv_log& log) : log_(log), previous_(log.stream) { log_.reset(&text_); }
    ~LogCapture() { log_.reset(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return text_.str(); }

private:
    orvane::orv_log& log_;
    std::ostream* previous_;
    std::ostringstream text_;
};

} // namespace framory::test
