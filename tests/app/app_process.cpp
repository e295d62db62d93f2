// AppProcess and UserHome.
#include "app_process.h"

#include "support/qt/ipc_leftovers.h"

#include <QDir>
#include <QElapsedTimer>

namespace framory::test {

// Creates the five subfolders that environment() points the XDG variables and TMPDIR at.
UserHome::UserHome()
{
    for (const char* sub : {"config", "data", "cache", "run", "tmp"})
        QDir().mkpath(path() + QLatin1Char('/') + QLatin1String(sub));
    // Owner-only access, as the XDG base directory rules expect of a runtime folder.
    QFile::setPermissions(path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
}

UserHome::~UserHome()
{
    // This runs before dir_, a member, is destroyed, so the leftovers are gone before the folder
    // is.
    removeIpcLeftovers(path() + QStringLiteral("/run"));
}

QString UserHome::path() const
{
    return QString::fromStdString(dir_.path().string());
}

QString UserHome::dataFolder() const
{
    // AppLocalDataLocation (data/<organization>/<application>), then the
    // application's own folder inside it.
    return path() + QStringLiteral("/data/framory.app/Framory/Framory");
}

QProcessEnvironment UserHome::environment() const
{
    // Starts from the current environment so PATH and the like stay, then overrides every location
    // the program writes to.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path() + QStringLiteral("/cache"));
    // The single-instance channel lives in the runtime folder: one per user
    // home keeps parallel tests apart.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LC_ALL overrides any LC_ variable inherited from the caller, so output does not depend on
    // the machine's locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Offscreen and software rendering need neither a display nor a GPU.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" FRAMORY_LSAN_SUPPRESSIONS));
    return env;
}

AppProcess::AppProcess(const UserHome& home, const QString& program, const QStringList& arguments,
                       const QStringList& extraEnvironment)
{
    QProcessEnvironment env = home.environment();
    // Splits at the first '=': "A=b=c" gives the key "A" and the value "b=c"; an item without '='
    // sets the key to an empty value.
    for (const QString& item : extraEnvironment)
        env.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program, arguments);
    // If the start fails, the state is NotRunning, so waitForLine returns a null string straight
    // away.
    process_.waitForStarted();
}

AppProcess::~AppProcess()
{
    // Kill and wait, so the process does not outlive the test and QProcess is not destroyed while
    // it still runs.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

void AppProcess::readLines()
{
    // Only complete lines are taken; a partial line stays buffered until its newline arrives.
    // trimmed also drops the line end.
    while (process_.canReadLine())
        lines_ << QString::fromUtf8(process_.readLine()).trimmed();
}

QString AppProcess::waitForLine(const QString& prefix, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The state is read before reading the output, so lines written just before the exit are
        // still scanned once before the loop gives up.
        const bool ended = process_.state() == QProcess::NotRunning;
        readLines();
        // scanned_ persists across calls, so each line can satisfy at most one wait and waits
        // consume lines in order.
        for (; scanned_ < lines_.size(); ++scanned_)
            if (lines_[scanned_].startsWith(prefix))
                return lines_[scanned_++];
        if (ended || clock.elapsed() > deadlineMs)
            return QString();
        // Blocks for at most 200 ms, so a deadline can be overrun by about that much.
        process_.waitForReadyRead(200);
    }
}

int AppProcess::waitForExit(int deadlineMs)
{
    // Closing stdin lets a program that reads its input see the end and quit.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(deadlineMs))
        return -1;
    readLines();
    // A crash gives -1, the same as a timeout.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void AppProcess::kill()
{
    process_.kill();
    process_.waitForFinished();
}

} // namespace framory::test
