/*
 * Sets up the process-wide Boost.Log core. init adds an asynchronous file sink plus
 * standard-output and standard-error sinks sharing one line formatter, and it installs a core
 * filter that checks each record against its channel's level or the default level. Writes become
 * text and go through either Boost's global logger or one shared channel logger. The channel-level
 * map and the name-to-file map are shared state, each behind its own mutex. shutdown drains the
 * queues and removes the sinks, and a later init enables logging again.
 */
#include "orvane/log2.h"

#include "log/app_log_record.h"
#include "log/log_text.h"
#include "orvane/datetime.h"

#include <boost/core/null_deleter.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/expressions/keyword.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/async_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/sinks/unbounded_fifo_queue.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <boost/log/utility/exception_handler.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/value_ref.hpp>
#include <boost/make_shared.hpp>
#include <boost/phoenix/operator/comparison.hpp>
#include <boost/thread/shared_mutex.hpp>

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace logging = boost::log;
namespace trivial = boost::log::trivial;

// TimeStamp and ThreadID come from add_common_attributes, and Severity and Channel from the
// loggers. Class and Tag come from logger_t's constant attributes.
BOOST_LOG_ATTRIBUTE_KEYWORD(timeStamp_attr, "TimeStamp", boost::posix_time::ptime)
BOOST_LOG_ATTRIBUTE_KEYWORD(threadId_attr, "ThreadID", boost::log::attributes::current_thread_id::value_type)
BOOST_LOG_ATTRIBUTE_KEYWORD(severity_attr, "Severity", boost::log::trivial::severity_level)
BOOST_LOG_ATTRIBUTE_KEYWORD(channel_attr, "Channel", std::string)
BOOST_LOG_ATTRIBUTE_KEYWORD(class_attr, "Class", std::string)
BOOST_LOG_ATTRIBUTE_KEYWORD(tag_attr, "Tag", const void*)

namespace orvane {

namespace {

using channel_logger = logging::sources::severity_channel_logger_mt<trivial::severity_level, std::string>;
using text_sink = logging::sinks::asynchronous_sink<logging::sinks::text_ostream_backend,
                                                    logging::sinks::unbounded_fifo_queue>;

// Maps a channel name to the lowest level that passes. It is built on first call, and the filter
// and setChannelFilterLevel share it under channelMapMutex.
std::unordered_map<std::string, trivial::severity_level>& channelRegistrationMap()
{
    static std::unordered_map<std::string, trivial::severity_level> channelRegistrationMap_;
    return channelRegistrationMap_;
}

boost::shared_mutex& channelMapMutex()
{
    static boost::shared_mutex channelMapMutex_;
    return channelMapMutex_;
}

std::mutex& logFileMapMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, std::string>& logFileMap()
{
    static std::unordered_map<std::string, std::string> logFileMap_;
    return logFileMap_;
}

// The single logger used when a write names a channel; its _mt type allows concurrent use.
channel_logger& get()
{
    static channel_logger obj;
    return obj;
}

// The offset of local time from UTC now: "+0100", "-0500", "+0530". init
// fixes it for its file name and its sinks, so every record of a run shows
// the same offset, even after a daylight-saving change.
std::string currentUtcOffset()
{
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC. For example, 19800 gives 330 minutes and "+0530", while
    // -18000 gives -300, a magnitude of 300 and "-0500".
    const int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[32];
    std::snprintf(text, sizeof text, "%c%02d%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

bool sink_filter(logging::value_ref<trivial::severity_level, tag::severity_attr> const& level,
                 logging::value_ref<std::string, tag::channel_attr> const& channel,
                 trivial::severity_level defaultLevel)
{
    // A record without a Severity value is refused. With "net" set to warning and a default of
    // info, an info record on "net" is refused, while info on an unregistered channel passes.
    if (!level)
        return false;
    boost::shared_lock<boost::shared_mutex> lock(channelMapMutex());
    if (channel) {
        const auto& levels = channelRegistrationMap();
        const auto found = levels.find(channel.get());
        if (found != levels.end())
            return level.get() >= found->second;
    }
    return level.get() >= defaultLevel;
}

std::string timeStampText(const boost::posix_time::ptime& time)
{
    if (time.is_special())
        return {};
    const auto date = time.date().year_month_day();
    const auto clock = time.time_of_day();
    char text[48];
    // Prints the date, the time of day and the fractional seconds padded to six digits, followed
    // by a space before the UTC offset.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06ld ", int(date.year), int(date.month),
                  int(date.day), int(clock.hours()), int(clock.minutes()), int(clock.seconds()),
                  long(clock.fractional_seconds()));
    return text;
}

// Each line is laid out as the time, the offset, "(thread)" and "[level]", then "[channel]" and
// "[Class_tag]" when present, then the message.
void formatRecord(const logging::record_view& record, logging::formatting_ostream& out, const std::string& utcOffset)
{
    if (const auto time = record[timeStamp_attr])
        out << timeStampText(time.get());
    out << utcOffset << " (";
    if (const auto thread = record[threadId_attr])
        out << thread.get();
    out << ") [";
    if (const auto level = record[severity_attr])
        out << trivial::to_string(level.get());
    out << "] ";
    if (const auto channel = record[channel_attr])
        out << "[" << channel.get() << "] ";
    if (const auto className = record[class_attr]) {
        out << "[" << className.get();
        if (const auto tag = record[tag_attr]) {
            std::ostringstream address;
            address << std::hex << std::setw(8) << std::setfill('0') << tag.get();
            out << "_" << address.str();
        }
        out << "] ";
    }
    if (const auto message = record[logging::expressions::smessage]) {
        const std::string& text = message.get();
        size_t from = 0;
        // Each CRLF becomes LF, so "a\r\nb" is written as "a", a newline, then "b".
        for (size_t crlf = text.find("\r\n"); crlf != std::string::npos; crlf = text.find("\r\n", from)) {
            out.write(text.data() + from, static_cast<std::streamsize>(crlf - from));
            out << '\n';
            from = crlf + 2;
        }
        out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
        // A message that already ends in a newline gets no second one, so "x\n" yields one line
        // with no blank line after it.
        if (!text.empty() && text.back() == '\n')
            return;
    }
    out << '\n';
}

boost::shared_ptr<text_sink> makeSink(const boost::shared_ptr<std::ostream>& stream, const std::string& utcOffset)
{
    // The asynchronous frontend formats and writes on its own thread, fed by an unbounded queue,
    // so writers do not wait for the stream's output.
    auto sink = boost::make_shared<text_sink>();
    sink->locked_backend()->add_stream(stream);
    sink->locked_backend()->auto_flush(true);
    // The formatter ends the record with its newline, so the backend writes a
    // whole line at once: another thread's output to the same stream cannot
    // land between a record and its newline.
    sink->locked_backend()->set_auto_newline_mode(logging::sinks::auto_newline_mode::disabled_auto_newline);
    sink->set_formatter([utcOffset](const logging::record_view& record, logging::formatting_ostream& out) {
        formatRecord(record, out, utcOffset);
    });
    // A failing stream or formatter loses its record, never the feeding thread.
    sink->set_exception_handler(logging::make_exception_suppressor());
    return sink;
}

logging::record openRecord(severity level, const std::string* channel)
{
    // Without a channel, the record comes from Boost's global logger and has no Channel value, so
    // the filter applies the default level.
    if (!channel)
        return trivial::logger::get().open_record(logging::keywords::severity = app_log::toBoost(level));
    return get().open_record(
        (logging::keywords::severity = app_log::toBoost(level), logging::keywords::channel = *channel));
}

const std::string& textOf(const std::string& message) { return message; }
const char* textOf(const char* message) { return message; }
std::string textOf(const boost::format& message) { return log_text::formatText(message); }

// Writing a record never throws into the caller; a record that fails is lost.
// A refused record's message is never formatted.
template <typename Message>
void push(severity level, const std::string* channel, const Message& message) noexcept
{
    try {
        // wrap returns an empty record when the core filter refused it, for example a debug record
        // under a default level of info.
        aux::log_record record = app_log::wrap(openRecord(level, channel));
        if (!record)
            return;
        record.stream() << textOf(message);
        record.push();
    } catch (...) {
    }
}

} // namespace

void Log2::init(const std::string& folder, const std::string& name, severity defaultLevel)
{
    auto core = logging::core::get();
    logging::add_common_attributes();
    const std::string utcOffset = currentUtcOffset();

    // For name "app", the file name is "app" followed by formatDateTime's stamp, the offset (such
    // as "+0100") and ".log".
    const std::string fileName =
        name + formatDateTime(std::time(nullptr), "_%m_%d_%Y__%H_%M_%S") + utcOffset + ".log";
    // Paths are UTF-8 bytes on this platform; no wide detour needed.
    const std::string path = (boost::filesystem::path(folder) / fileName).string();
    {
        std::lock_guard<std::mutex> lock(logFileMapMutex());
        // Recorded under the name so that logFile(name) can report it; a later init with the same
        // name replaces the entry.
        logFileMap()[name] = path;
    }

    // Appending: a second start within the same second keeps the first file.
    log_text::createPrivateFile(path);
    // The file sink has no filter of its own, so it receives every record the core filter passes.
    core->add_sink(makeSink(boost::make_shared<std::ofstream>(path, std::ios::out | std::ios::app), utcOffset));

    auto toStdout = makeSink(boost::shared_ptr<std::ostream>(&std::cout, boost::null_deleter()), utcOffset);
    // Levels below warning go to standard output and the rest to standard error, so each passing
    // record reaches exactly one of the two.
    toStdout->set_filter(severity_attr < trivial::warning);
    core->add_sink(toStdout);

    auto toStderr = makeSink(boost::shared_ptr<std::ostream>(&std::cerr, boost::null_deleter()), utcOffset);
    toStderr->set_filter(severity_attr >= trivial::warning);
    core->add_sink(toStderr);

    const trivial::severity_level level = app_log::toBoost(defaultLevel);
    // sink_filter reads the channel map on each call, so setChannelFilterLevel affects later
    // records without another init.
    core->set_filter([level](const logging::attribute_value_set& values) {
        return sink_filter(values[severity_attr], values[channel_attr], level);
    });
    // A failure inside the log (the filter runs on the writer's thread) is
    // never thrown into the code that writes.
    core->set_exception_handler(logging::make_exception_suppressor());
    // A log shut down earlier in this process starts writing again.
    core->set_logging_enabled(true);
}

void Log2::setChannelFilterLevel(const std::string& channel, severity level)
{
    // The lock is exclusive because sink_filter may be reading the map on other threads. A
    // repeated channel gets its level replaced.
    boost::unique_lock<boost::shared_mutex> lock(channelMapMutex());
    channelRegistrationMap()[channel] = app_log::toBoost(level);
}

void Log2::shutdown()
{
    auto core = logging::core::get();
    // Disabling first stops new records while flush drains what the asynchronous sinks have
    // queued. The sinks are removed afterwards.
    core->set_logging_enabled(false);
    core->flush();
    core->remove_all_sinks();
}

std::string Log2::logFile(const std::string& name)
{
    std::lock_guard<std::mutex> lock(logFileMapMutex());
    // operator[] returns an empty string for a name init never saw, and adds that empty entry to
    // the map.
    return logFileMap()[name];
}

void Log2::write(const boost::format& message) { write(severity::info, message); }

void Log2::write(severity level, const boost::format& message)
{
    write_impl(level, log_text::formatText(message));
}

void Log2::write(severity level, const std::string& channel, const boost::format& message)
{
    write_impl(level, channel, log_text::formatText(message));
}

void Log2::write_impl(severity level, const std::string& message) { push(level, nullptr, message); }
void Log2::write_impl(severity level, const char* message) { push(level, nullptr, message); }
void Log2::write_impl(severity level, boost::format& message) { push(level, nullptr, message); }

void Log2::write_impl(severity level, const std::string& channel, const std::string& message)
{
    // Passing the channel's address makes openRecord use the shared channel logger; nullptr
    // selects the global logger.
    push(level, &channel, message);
}

void Log2::write_impl(severity level, const std::string& channel, boost::format& message)
{
    push(level, &channel, message);
}

} // namespace orvane
