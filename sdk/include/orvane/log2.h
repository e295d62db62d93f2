#pragma once
// The application log: one process-wide log over Boost.Log. Records go,
// formatted as one line each, to the run's log file, to standard output
// (below warning) and to standard error (warning and above), each through its
// own feeding thread. A per-channel minimum severity decides what is written:
//
//   2026-12-13 01:31:50.123456 +0100 (0x00007f3a…) [info] [http] [HttpStream_0x55…] text
//
// Writing never throws: a boost::format given too few arguments is written
// with the missing arguments left empty.

#include "orvane/log_severity.h"

#include <boost/format/format_fwd.hpp>

#include <string>

namespace orvane {

class Log2 {
public:
    Log2() = delete;

    // Starts the log in `folder` (UTF-8, must exist) with the file
    // <name>_<%m_%d_%Y__%H_%M_%S local><UTC offset>.log, e.g.
    // app_12_13_2026__01_31_50+0100.log, created with mode 0600 and appended
    // to. Channels without a registered level pass from `defaultLevel` up.
    static void init(const std::string& folder, const std::string& name, severity defaultLevel);
    // Enters or replaces a channel's minimum severity; before or after init.
    static void setChannelFilterLevel(const std::string& channel, severity level);
    // Disables logging, writes out what is queued and removes the sinks.
    static void shutdown();
    // The file that init opened for `name`; "" for a name init never saw.
    static std::string logFile(const std::string& name);

    static void write(const boost::format& message);   // at info
    static void write(severity level, const boost::format& message);
    static void write(severity level, const std::string& channel, const boost::format& message);

    // A refused record costs the filter look-up only: a format is streamed
    // into the record after the log accepted it.
    static void write_impl(severity level, const std::string& message);
    static void write_impl(severity level, const char* message);
    static void write_impl(severity level, boost::format& message);
    static void write_impl(severity level, const std::string& channel, const std::string& message);
    static void write_impl(severity level, const std::string& channel, boost::format& message);
};

} // namespace orvane
