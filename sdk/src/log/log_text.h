#pragma once
// Pieces of text that every log record header shares.

#include <ctime>
#include <string>

namespace orvane::log_text {

// The calling thread's native handle as a pointer ("0x7f3a…"), or
// "{Not-any-thread}" when it has none.
std::string currentThreadId();

// The UTC time of `seconds` written with strftime and `format`.
std::string formatUtc(time_t seconds, const char* format);

// Opens `path` for appending, creating it with mode 0600 (logs may hold
// personal data). A second start within the same second keeps the earlier file.
void createPrivateFile(const std::string& path);

} // namespace orvane::log_text
