#pragma once
// Pieces of text that every log record header shares.

#include <boost/format/format_fwd.hpp>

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

// The text of a format object; never throws. Arguments it was not given are
// left empty ("a %1% b" with none gives "a  b"), so a faulty format at a log
// call cannot take the caller down.
std::string formatText(const boost::format& format) noexcept;

} // namespace orvane::log_text
