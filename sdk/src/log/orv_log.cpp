/*
 * Keeps three named logs (error, warning and info) that start on standard output, and a trace log
 * bound to a stream that discards everything. formatted_log writes one printf-style line, with a
 * header, to a log's current stream. Logging::initialize opens a new timestamped file and points
 * the three logs at it. The shared state keeps that file open until the next initialize replaces
 * it.
 */
#include "orvane/orv_log.h"

#include "log/log_text.h"
#include "orvane/datetime.h"
#include "orvane/log.h"

#include <boost/iostreams/device/null.hpp>
#include <boost/iostreams/stream.hpp>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

namespace {

// fake_stream refers to this discarding stream, so orv_log_trace counts as empty and formatted_log
// skips it.
boost::iostreams::stream<boost::iostreams::basic_null_sink<char>> nullStream{
    boost::iostreams::basic_null_sink<char>()};
boost::iostreams::stream<boost::iostreams::basic_null_sink<wchar_t>> wideNullStream{
    boost::iostreams::basic_null_sink<wchar_t>()};

struct LoggingState {
    std::string path;
    std::shared_ptr<std::ofstream> file;
};

std::mutex stateMutex;

// At exit the file closes; records written by later static destructors go
// back to standard output instead of into a closed stream.
struct StateHolder {
    std::shared_ptr<LoggingState> current;
    ~StateHolder();
} holder;
std::shared_ptr<LoggingState>& state = holder.current;

} // namespace

std::ostream& fake_stream = nullStream;
std::wostream& wfake_stream = wideNullStream;

orv_log orv_log_error(std::cout, "error");
orv_log orv_log_warning(std::cout, "warning");
orv_log orv_log_info(std::cout, "info");
orv_log orv_log_trace(nullStream, "trace");

namespace {
StateHolder::~StateHolder()
{
    orv_log_error.reset(&std::cout);
    orv_log_warning.reset(&std::cout);
    orv_log_info.reset(&std::cout);
}
} // namespace

orv_log::orv_log(std::ostream& s, const char* n) : stream(&s), name(n) {}

void orv_log::reset(std::ostream* s) { stream = s; }

bool orv_log::empty() const { return !stream || stream == &fake_stream; }

void orv_log::print_record_header(std::ostream& os) const
{
    if (!stream)
        return;
    // Produces "[orvane][info][<time>][<thread>]", and the text follows directly with no space.
    const std::string header = std::string("[orvane][") + name + "][" +
        formatDateTime(std::time(nullptr), defaultDateTimeFormat) + "][" +
        log_text::currentThreadId() + "]";
    os << header;
}

void orv_log::print_record_trailer(std::ostream&) const {}

void formatted_log(orv_log& log, const char* format, ...)
{
    if (log.empty())
        return;
    // The buffers are per thread, so concurrent calls never share one. growing keeps its size
    // between calls.
    thread_local char fixed[1024];
    thread_local std::vector<char> growing;

    va_list args;
    va_start(args, format);
    va_list retry;
    va_copy(retry, args);
    // vsnprintf consumes args, so retry holds a copy for the second attempt. With a limit of 1022,
    // any result of up to 1021 characters fits along with its terminator.
    const int needed = std::vsnprintf(fixed, 1022, format, args);
    va_end(args);

    const char* text = fixed;
    // A negative result means formatting failed, and nothing is written.
    if (needed < 0) {
        va_end(retry);
        return;
    }
    if (needed > 1021) {
        if (growing.empty())
            growing.assign(2048, 0);
        // The buffer doubles until it holds the text and a terminator; a result of 5000 grows it
        // from 2048 to 4096 to 8192.
        while (growing.size() < static_cast<size_t>(needed) + 2)
            growing.resize(growing.size() * 2);
        std::vsnprintf(growing.data(), growing.size(), format, retry);
        text = growing.data();
    }
    va_end(retry);

    std::ostream& os = *log.stream;
    log.print_record_header(os);
    os.write(text, needed);
    os.put('\n');
}

void Logging::initialize(const std::string& folder)
{
    auto fresh = std::make_shared<LoggingState>();
    // With folder "/tmp/x", the path is "/tmp/x/orvane_" followed by Log's UTC stamp and ".log".
    fresh->path = folder + "/orvane_" + Log::formatDateTime() + ".log";
    log_text::createPrivateFile(fresh->path);
    fresh->file = std::make_shared<std::ofstream>(fresh->path, std::ios::out | std::ios::app);

    {
        std::lock_guard<std::mutex> lock(stateMutex);
        state.swap(fresh);
    }
    orv_log_error.reset(state->file.get());
    orv_log_warning.reset(state->file.get());
    orv_log_info.reset(state->file.get());
    // `fresh` now holds the earlier state; its file closes once released.
}

std::string Logging::logFile()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // Returns an empty string until initialize has run.
    return state ? state->path : std::string();
}

} // namespace orvane
