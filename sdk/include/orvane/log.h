#pragma once
// The SDK text log of the Instagram client and the photo library store: every
// line goes to standard output and, when the object has a file, into it,
// whole and flushed, before write returns.
//
//   20261213_01-31-50UTC (0x7f3a…)  [3]  [AuthPerform] new session
//   20261213_01-31-50UTC (0x7f3a…)  [4] [InstagramParseProcess] done
//
// Writing never throws: a boost::format given too few arguments is written
// with the missing arguments left empty.

#include <boost/format/format_fwd.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdio>
#include <string>

namespace orvane {

// The number written into every line.
enum class LogLevel : int {
    Error = 2,    // a database that cannot be opened, a failed download
    Notice = 3,   // session and login events
    Info = 4,     // progress; the level of the writes that take none
    Debug = 6,    // full server answers and request results
};

class Log {
public:
    // An empty path writes to standard output only.
    explicit Log(const std::wstring& path);
    static boost::shared_ptr<Log> createEmpty();

    // Appends to `path` (created with mode 0600, missing folders too); when it
    // cannot be opened the log writes to standard output only.
    void setLogPath(const std::wstring& path);

    void write(const std::string& text);
    void write(LogLevel level, const std::string& text);
    void write(const boost::format& text);
    void write(LogLevel level, const boost::format& text);
    void write(LogLevel level, const std::string& tag, const std::string& text);
    void write(LogLevel level, const std::string& tag, const boost::format& text);

    // The current UTC time as "%Y%m%d_%H-%M-%SUTC", e.g. 20261213_01-31-50UTC.
    static std::string formatDateTime();
    // formatDateTime(), " (", the calling thread's handle, ") ".
    static std::string formatLogHead();

private:
    boost::shared_ptr<FILE> file_;
    boost::mutex mutex_;
};

} // namespace orvane
