/*
 * Writes each line to standard output and, once setLogPath has opened a file, appends it there as
 * well. A mutex keeps lines from different threads from interleaving. Each line starts with the
 * UTC time and the thread handle, then the level's number and the tag if one is given.
 */
#include "orvane/log.h"

#include "log/log_text.h"
#include "orvane/encoding.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <ctime>
#include <iostream>

namespace orvane {

Log::Log(const std::wstring& path)
{
    if (!path.empty())
        setLogPath(path);
}

boost::shared_ptr<Log> Log::createEmpty() { return boost::make_shared<Log>(std::wstring()); }

// Parent folders are created with errors ignored. If the file cannot be opened, file_ is cleared
// and lines go to standard output only.
void Log::setLogPath(const std::wstring& path)
{
    const std::string utf8Path = wstring_to_utf8(path);
    boost::system::error_code ignored;
    boost::filesystem::create_directories(boost::filesystem::path(utf8Path).parent_path(), ignored);
    log_text::createPrivateFile(utf8Path);
    // "a" appends to the file; the "e" flag asks glibc for close-on-exec.
    FILE* file = std::fopen(utf8Path.c_str(), "ae");
    if (file)
        file_.reset(file, &std::fclose);
    else
        file_.reset();
}

// Writes given without a level or tag use Info and no tag.
void Log::write(const std::string& text) { write(LogLevel::Info, std::string(), text); }
void Log::write(LogLevel level, const std::string& text) { write(level, std::string(), text); }
void Log::write(const boost::format& text) { write(LogLevel::Info, std::string(), text); }
void Log::write(LogLevel level, const boost::format& text) { write(level, std::string(), text); }

void Log::write(LogLevel level, const std::string& tag, const boost::format& text)
{
    write(level, tag, log_text::formatText(text));
}

void Log::write(LogLevel level, const std::string& tag, const std::string& text)
{
    try {
        boost::mutex::scoped_lock lock(mutex_);
        std::string line = formatLogHead() + " [" + std::to_string(static_cast<int>(level)) + "] ";
        if (!tag.empty())
            line += " [" + tag + "] ";
        line += text;
        line += '\n';
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (file_) {
            std::fwrite(line.data(), 1, line.size(), file_.get());
            // Flushing each line puts it in the file before the call returns, at the cost of one
            // flush per line.
            std::fflush(file_.get());
        }
    } catch (...) {
        // A log line is never worth failing the caller.
    }
}

std::string Log::formatDateTime() { return log_text::formatUtc(std::time(nullptr), "%Y%m%d_%H-%M-%SUTC"); }

std::string Log::formatLogHead() { return formatDateTime() + " (" + log_text::currentThreadId() + ") "; }

} // namespace orvane
