#pragma once
// Window tests under an X server of their own: Xvfb on a display number it
// picks itself, X tools (xdotool, xprop, xwininfo) run against it, and the
// end of the probe programs that show the windows.
#include <QByteArray>
#include <QLatin1Char>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace framory::test {

inline constexpr int kXvfbDeadlineMs = 120000; // generous: programs run under the sanitizers

// "" when every one of `tools` is on the PATH; else a message that names the
// missing ones, for the test to fail with (a window test never skips).
inline QString missingTools(const QStringList& tools)
{
    QStringList missing;
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing.isEmpty() ? QString()
                             : QStringLiteral("missing: ") + missing.join(QStringLiteral(", ")) +
                                   QStringLiteral(" (scripts/install-deps.sh --tests installs them)");
}

class Xvfb {
public:
    Xvfb()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(kXvfbDeadlineMs))
            out += server_.readAllStandardOutput();
        if (out.contains('\n'))
            display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    }
    ~Xvfb()
    {
        server_.terminate();
        if (!server_.waitForFinished(kXvfbDeadlineMs))
            server_.kill();
        server_.waitForFinished();
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Reads the probe's output lines until one starts with `prefix`; that line,
// or "" when the probe ended or said nothing new for `silenceMs` first. The
// deadline runs from the probe's last output, so a long run of steps that
// each report is never cut short.
inline QString waitForProbeLine(QProcess& probe, const QString& prefix, int silenceMs = kXvfbDeadlineMs)
{
    while (true) {
        while (probe.canReadLine()) {
            const QString line = QString::fromUtf8(probe.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (probe.state() == QProcess::NotRunning || !probe.waitForReadyRead(silenceMs))
            return QString();
    }
}

// Waits for a probe program's end; its exit code, or -1 when it crashed or
// hung (then it is killed).
inline int finish(QProcess& probe, int deadlineMs = kXvfbDeadlineMs)
{
    if (!probe.waitForFinished(deadlineMs)) {
        probe.kill();
        probe.waitForFinished();
        return -1;
    }
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
}

// Runs an X tool on the display; its standard output ("" when it failed).
inline QString x11(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(kXvfbDeadlineMs)) {
        tool.kill();
        tool.waitForFinished();
        return QString();
    }
    return tool.exitCode() == 0 ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
}

// The window whose title is exactly `title`, once it is mapped.
inline QString windowNamed(const QString& display, const QString& title)
{
    const QString found = x11(display, QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

} // namespace framory::test
