#pragma once
// Date and time text for log records and file names, compact durations and
// local-day arithmetic. All conversions to local time are reentrant.

#include <boost/date_time/posix_time/ptime.hpp>

#include <chrono>
#include <ctime>
#include <string>

namespace orvane {

// "%Y%m%d_%H%M%S": 8 digits of date, "_", 6 digits of time.
extern const char* const defaultDateTimeFormat;

// Local time of the instant through strftime; "" when it has no local time
// or the text would exceed 47 characters.
std::string formatDateTime(time_t seconds, const std::string& format);
std::string formatDateTime(const boost::posix_time::ptime& utc, const std::string& format);
std::string formatDateTime(const std::chrono::system_clock::time_point& time, const std::string& format);
std::string formatDateTime(const std::chrono::system_clock::time_point& time);
std::string formatDateTime(const boost::posix_time::ptime& utc);
std::string formatDateTime();

// 3,723,000,000 µs -> "1h2m3s"; below one second or negative -> "".
std::string formatDuration(const std::chrono::microseconds& duration);

// Local midnight that starts the local day holding `t`.
time_t startOfDay(time_t t);

// The instant of a local wall-clock time (month 1-12); daylight saving is
// taken from the time zone's rules for that date.
std::chrono::system_clock::time_point makeTimePointFromLocal(int year, int month, int day,
                                                             int hour, int minute, int second);

} // namespace orvane
