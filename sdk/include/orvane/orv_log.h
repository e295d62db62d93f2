#pragma once
// The short-record log of the media library and the slideshow engine: four
// named record streams. Until Logging::initialize, error, warning and info go
// to standard output; trace is never written.
//
// A record: [orvane][info][20261213_013150][0x7f3a…][slideshow_produce] done.
//     orv_log_record(orv_log_info, "[slideshow_produce] done.");

#include <ostream>
#include <string>

namespace orvane {

extern std::ostream& fake_stream;   // accepts and discards everything
extern std::wostream& wfake_stream;

class orv_log {
public:
    orv_log(std::ostream& stream, const char* name);

    void reset(std::ostream* stream);
    bool empty() const;
    void print_record_header(std::ostream& os) const;
    void print_record_trailer(std::ostream& os) const;

    std::ostream* stream;
    const char* name;
};

extern orv_log orv_log_error;
extern orv_log orv_log_warning;
extern orv_log orv_log_info;
extern orv_log orv_log_trace;

// Writes one record whose text is made printf-style.
void formatted_log(orv_log& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Header, the values with operator<<, trailer and a flushed line end.
template <typename... Values>
void orv_log_record(orv_log& log, const Values&... values)
{
    if (log.empty())
        return;
    std::ostream& os = *log.stream;
    log.print_record_header(os);
    (os << ... << values);
    log.print_record_trailer(os);
    os << std::endl;
}

class Logging {
public:
    // Starts a new log file "orvane_<UTC %Y%m%d_%H-%M-%S>UTC.log" in `folder`
    // and points error, warning and info at it.
    static void initialize(const std::string& folder);
    // The current log file's path; "" before initialize.
    static std::string logFile();
};

} // namespace orvane
