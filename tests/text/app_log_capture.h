#pragma once
// Starts the application log in a temporary folder for one test, so that the
// test can read the warnings written.

#include "base/log_test_support.h"
#include "orvane/log2.h"
#include "support/temp_dir.h"

#include <iostream>
#include <string>
#include <vector>

namespace framory::test {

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

} // namespace framory::test
