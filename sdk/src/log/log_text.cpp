/*
 * Provides helpers shared by the log writers: the thread handle as text, UTC time formatting, file
 * creation with owner-only permissions, and lenient rendering of format objects.
 */
#include "log/log_text.h"

#include <boost/format.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

namespace orvane::log_text {

std::string currentThreadId()
{
    const pthread_t self = pthread_self();
    if (!self)
        return "{Not-any-thread}";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", reinterpret_cast<void*>(self));
    return buffer;
}

std::string formatUtc(time_t seconds, const char* format)
{
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc))
        return {};
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &utc);
    return std::string(buffer, length);
}

void createPrivateFile(const std::string& path)
{
    // The 0600 mode applies only when the file is created; an existing file keeps its permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

std::string formatText(const boost::format& format) noexcept
{
    try {
        boost::format lenient(format);
        // Copying leaves the caller's object untouched. With no error bits set, missing or extra
        // arguments stop throwing.
        lenient.exceptions(boost::io::no_error_bits);
        return lenient.str();
    } catch (...) {
        return {};
    }
}

} // namespace orvane::log_text
