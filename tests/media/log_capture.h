/*
 * Sends an orv_log's output into a string buffer while alive and restores the replaced stream on
 * destruction; text() returns everything written meanwhile.
 */
#pragma once
// Captures one short-record log stream while alive.

#include "orvane/orv_log.h"

#include <ostream>
#include <sstream>
#include <string>

namespace framory::test {

class LogCapture {
public:
    explicit LogCapture(orvane::orv_log& log) : log_(log), previous_(log.stream) { log_.reset(&text_); }
    ~LogCapture() { log_.reset(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return text_.str(); }

private:
    orvane::orv_log& log_;
    // Saved from log.stream before the constructor body calls reset.
    std::ostream* previous_;
    std::ostringstream text_;
};

} // namespace framory::test
