// Base::Log: channel filters from the command line, the application log file,
// and the static writers.
#include "Base/Log.h"

#include "Base/FileSystem.h"
#include "orvane/log2.h"

#include <QFile>
#include <QStandardPaths>

#include <memory>

namespace Base {
namespace {

// Passed to both Log2::init and Log2::logFile, so the same name finds the file written.
constexpr char logName[] = "app";

// Function-local static owning the one Log that initialize creates; instance() returns null before
// initialize.
std::unique_ptr<Log>& owner()
{
    static std::unique_ptr<Log> log;
    return log;
}

// The position in the table is cast straight to the severity, so table order sets the level.
// Matching is case-sensitive, and unknown words fall back to trace: "Debug" gives trace.
orvane::severity levelFromWord(const QString& word)
{
    static const std::pair<const char*, const char*> words[] = {
        {"trace", "t"}, {"debug", "d"}, {"info", "i"}, {"warning", "w"}, {"error", "e"}, {"fatal", "f"}};
    for (int i = 0; i < 6; ++i) {
        if (word == QLatin1String(words[i].first) || word == QLatin1String(words[i].second))
            return static_cast<orvane::severity>(i);
    }
    return orvane::severity::trace;
}

void writeRecord(Log::Level level, const QString& message)
{
    // Level is cast directly to severity, so both enumerations must share their values.
    orvane::Log2::write_impl(static_cast<orvane::severity>(level), message.toStdString());
}

void writeRecord(Log::Level level, const QString& where, const QString& message)
{
    orvane::Log2::write_impl(static_cast<orvane::severity>(level), where.toStdString(), message.toStdString());
}

} // namespace

// "net=w" gives ("net", warning), "net" and "net=x" give trace, "=e" gives an empty channel at
// error, and "a=b=c" reads only "b". Empty entries are skipped.
std::vector<Log::ChannelFilter> Log::parseChannelFilters(const QStringList& entries)
{
    std::vector<ChannelFilter> filters;
    for (const QString& entry : entries) {
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char('='), Qt::KeepEmptyParts);
        const orvane::severity level = parts.size() > 1 ? levelFromWord(parts.at(1)) : orvane::severity::trace;
        filters.emplace_back(parts.at(0).toStdString(), level);
    }
    return filters;
}

void Log::initialize(QStringList&& channelFilters)
{
    // Filters are set before init, so they hold from the first record. The log folder is created
    // under the writable app-local data location.
    for (const ChannelFilter& filter : parseChannelFilters(channelFilters))
        orvane::Log2::setChannelFilterLevel(filter.first, filter.second);
    const QString folder = FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true);
    orvane::Log2::init(folder.toStdString(), logName, orvane::severity::debug);
    owner().reset(new Log);
}

QString Log::logFile()
{
    return QFile::decodeName(QByteArray::fromStdString(orvane::Log2::logFile(logName)));
}

// The owned Log stays, so instance() keeps returning it after shutdown.
void Log::shutdown()
{
    orvane::Log2::shutdown();
}

Log* Log::instance()
{
    return owner().get();
}

void Log::write(const QString& message, Level level) { writeRecord(level, message); }
void Log::write(const QString& where, const QString& message, Level level) { writeRecord(level, where, message); }
void Log::fatal(const QString& message) { writeRecord(FatalLevel, message); }
void Log::fatal(const QString& where, const QString& message) { writeRecord(FatalLevel, where, message); }
void Log::error(const QString& message) { writeRecord(ErrorLevel, message); }
void Log::error(const QString& where, const QString& message) { writeRecord(ErrorLevel, where, message); }
void Log::warning(const QString& message) { writeRecord(WarningLevel, message); }
void Log::warning(const QString& where, const QString& message) { writeRecord(WarningLevel, where, message); }
void Log::info(const QString& message) { writeRecord(InfoLevel, message); }
void Log::info(const QString& where, const QString& message) { writeRecord(InfoLevel, where, message); }
void Log::debug(const QString& message) { writeRecord(DebugLevel, message); }
void Log::debug(const QString& where, const QString& message) { writeRecord(DebugLevel, where, message); }
void Log::trace(const QString& message) { writeRecord(TraceLevel, message); }
void Log::trace(const QString& where, const QString& message) { writeRecord(TraceLevel, where, message); }

} // namespace Base
