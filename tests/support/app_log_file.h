#pragma once
// AppLogFile: the application log (orvane::Log2) written to a temporary
// folder for one test, so the test can read the records written.
//
//   AppLogFile log;
//   ... code that logs ...
//   EXPECT_NE(log.text().find("[error] [Feedback]"), std::string::npos);

#include "orvane/log2.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace framory::test {

class AppLogFile {
public:
    explicit AppLogFile(orvane::severity level = orvane::severity::debug)
    {
        orvane::Log2::init(dir_.path().string(), "app", level);
    }
    ~AppLogFile() { orvane::Log2::shutdown(); }
    AppLogFile(const AppLogFile&) = delete;
    AppLogFile& operator=(const AppLogFile&) = delete;

    // Everything written so far; stops the log, which writes out its queue.
    std::string text()
    {
        orvane::Log2::shutdown();
        return readFile(orvane::Log2::logFile("app"));
    }

    // Waits (30 s at most) until the file holds `part`, calling `spin`
    // between looks (a Qt test passes its event processing); the log goes on.
    bool waitFor(const std::string& part, const std::function<void()>& spin = {}) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readFile(orvane::Log2::logFile("app")).find(part) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (spin)
                spin();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    TempDir dir_;
};

// How often `part` occurs in `text`.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace framory::test
