/*
 * Turns time values into local-time text with strftime, and builds local time points with mktime.
 * The ptime and chrono overloads reduce their input to whole seconds since the Unix epoch and pass
 * them to the time_t overload, which alone calls localtime_r and strftime. The overloads without a
 * format use defaultDateTimeFormat, and the one without arguments formats the current UTC clock.
 * formatDuration writes a microsecond count as hours, minutes and seconds. startOfDay and
 * makeTimePointFromLocal go from local fields back to time values.
 */
#include "orvane/datetime.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>

namespace orvane {

// Eight date digits, an underscore and six time digits: fifteen characters in all.
const char* const defaultDateTimeFormat = "%Y%m%d_%H%M%S";

std::string formatDateTime(time_t seconds, const std::string& format)
{
    std::tm local{};
    // A time that localtime_r cannot convert gives an empty string.
    if (!localtime_r(&seconds, &local))
        return {};
    char buffer[48];
    // strftime returns 0 when the text and its terminator do not fit in 48 bytes, so an over-long
    // result comes back empty rather than cut short.
    const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, length);
}

std::string formatDateTime(const boost::posix_time::ptime& utc, const std::string& format)
{
    // not_a_date_time and the two infinities give an empty string.
    if (utc.is_special())
        return {};
    static const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    const int64_t micros = (utc - epoch).total_microseconds();
    // Integer division truncates toward zero, so a time 1.5 s before the epoch becomes -1, not -2.
    return formatDateTime(static_cast<time_t>(micros / 1000000), format);
}

std::string formatDateTime(const std::chrono::system_clock::time_point& time, const std::string& format)
{
    return formatDateTime(std::chrono::system_clock::to_time_t(time), format);
}

std::string formatDateTime(const std::chrono::system_clock::time_point& time)
{
    return formatDateTime(time, defaultDateTimeFormat);
}

std::string formatDateTime(const boost::posix_time::ptime& utc)
{
    return formatDateTime(utc, defaultDateTimeFormat);
}

std::string formatDateTime()
{
    // The UTC clock is read here and shown in local time by the time_t overload.
    return formatDateTime(boost::posix_time::microsec_clock::universal_time());
}

std::string formatDuration(const std::chrono::microseconds& duration)
{
    constexpr int64_t second = 1000000;
    constexpr int64_t minute = 60 * second;
    constexpr int64_t hour = 60 * minute;
    const int64_t d = duration.count();
    // Example: 3 725 000 000 µs gives "1h", the rest of 125 000 000 gives "2m", and its 5 000 000
    // gives "5s", so the result is "1h2m5s". Zero parts are left out, as in "1h5s". Remainders
    // under a second are dropped. A duration under one second, or a negative one, yields an empty
    // string.
    const int64_t rest = d % hour;
    std::string text;
    if (d >= hour)
        text += std::to_string(d / hour) + "h";
    if (rest >= minute)
        text += std::to_string(rest / minute) + "m";
    if (rest % minute >= second)
        text += std::to_string((rest % minute) / second) + "s";
    return text;
}

time_t startOfDay(time_t t)
{
    std::tm local{};
    // If t cannot be converted, it is returned unchanged.
    if (!localtime_r(&t, &local))
        return t;
    local.tm_sec = 0;
    local.tm_min = 0;
    local.tm_hour = 0;
    // Midnight may lie on the other side of a daylight-saving change than t.
    local.tm_isdst = -1;
    // mktime normalises the fields and returns local midnight as a time_t.
    return std::mktime(&local);
}

std::chrono::system_clock::time_point makeTimePointFromLocal(int year, int month, int day,
                                                             int hour, int minute, int second)
{
    std::tm local{};
    // The fields are not range-checked; mktime normalises them, so month 13 becomes January of the
    // following year.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Let mktime decide whether daylight saving applies; 0 would read a
    // summer time as standard time and be an hour off.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

} // namespace orvane
