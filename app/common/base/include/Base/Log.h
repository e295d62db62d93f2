#pragma once
// Base::Log: the Qt side's door to the application log (orvane::Log2).
// Every operation is static; the one object only carries the meta-object, so
// QML and invokeMethod reach the writers.
#include "orvane/log_severity.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace Base {

class Log : public QObject {
    Q_OBJECT
public:
    // Numbered as the application log's severities.
    enum Level { TraceLevel = 0, DebugLevel, InfoLevel, WarningLevel, ErrorLevel, FatalLevel };
    Q_ENUM(Level)

    // The "log" command-line value split at ";": "net=debug;ui" gives
    // (net, debug), (ui, trace). Empty entries are skipped; an unknown or
    // missing level word means trace; words are compared case-sensitively.
    using ChannelFilter = std::pair<std::string, orvane::severity>;
    static std::vector<ChannelFilter> parseChannelFilters(const QStringList& entries);

    // Registers the channel filters, opens the log "app" in the writable
    // application data folder (debug and above pass by default).
    static void initialize(QStringList&& channelFilters);
    // Full path of the log file; "" before initialize.
    static QString logFile();
    static void shutdown();
    static Log* instance();

    Q_INVOKABLE static void write(const QString& message, Base::Log::Level level = InfoLevel);
    Q_INVOKABLE static void write(const QString& where, const QString& message, Base::Log::Level level = InfoLevel);

    Q_INVOKABLE static void fatal(const QString& message);
    Q_INVOKABLE static void fatal(const QString& where, const QString& message);
    Q_INVOKABLE static void error(const QString& message);
    Q_INVOKABLE static void error(const QString& where, const QString& message);
    Q_INVOKABLE static void warning(const QString& message);
    Q_INVOKABLE static void warning(const QString& where, const QString& message);
    Q_INVOKABLE static void info(const QString& message);
    Q_INVOKABLE static void info(const QString& where, const QString& message);
    Q_INVOKABLE static void debug(const QString& message);
    Q_INVOKABLE static void debug(const QString& where, const QString& message);
    Q_INVOKABLE static void trace(const QString& message);
    Q_INVOKABLE static void trace(const QString& where, const QString& message);

private:
    Log() = default;
};

} // namespace Base
