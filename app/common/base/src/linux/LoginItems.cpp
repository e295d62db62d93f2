// Base::Linux::XdgAutostart: the XDG autostart entry of the application.
#include "Base/Linux/LoginItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Base::Linux {
namespace {

// The entry's file name: the application name reduced to safe characters.
QString entryNameOf(const QString& applicationName)
{
    QString name;
    for (const QChar c : applicationName) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            name += c;
    }
    // A name left empty or starting with a dot gets a prefix, so the file is neither ".desktop"
    // nor hidden: "My App!" becomes "MyApp", ".x" becomes "application.x", and "!!!" becomes
    // "application".
    return name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("application") + name : name;
}

// Escapes of the desktop-entry string type: backslash and the line characters.
QString escapedString(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else
            escaped += c;
    }
    return escaped;
}

// Undoes one level of escaping: a backslash is dropped and the next character kept as it is, so
// "\\" gives "\" and "\"" gives the quote. A lone backslash at the end is kept.
QString unescapedString(const QString& value)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
            ++i;
        text += value.at(i);
    }
    return text;
}

} // namespace

std::unique_ptr<LoginItems> LoginItems::makeDefault()
{
    // With no writable config location the folder is empty, so isAvailable is false and enabling
    // writes nothing.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString name = QCoreApplication::applicationName();
    return std::make_unique<XdgAutostart>(config.isEmpty() ? QString() : config + QStringLiteral("/autostart"),
                                          entryNameOf(name), name, QCoreApplication::applicationFilePath());
}

QString desktopExecValue(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

XdgAutostart::XdgAutostart(QString autostartFolder, QString entryName, QString displayName, QString executable)
    : folder_(std::move(autostartFolder)), entryName_(std::move(entryName)), displayName_(std::move(displayName)),
      executable_(std::move(executable))
{
}

QString XdgAutostart::entryPath() const
{
    return folder_ + QLatin1Char('/') + entryName_ + QStringLiteral(".desktop");
}

QString XdgAutostart::entryText() const
{
    QString name = displayName_;
    // A newline in the display name would start a new key, so it becomes a space.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The quoted Exec value is escaped once more, so each backslash from quoting is written as
    // two: /opt/a$b is written as Exec="/opt/a\\$b".
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapedString(name), escapedString(desktopExecValue(executable_)));
}

bool XdgAutostart::isAvailable()
{
    // Needs both an autostart folder and a program path that can be quoted.
    return !folder_.isEmpty() && !desktopExecValue(executable_).isEmpty();
}

XdgAutostart::EntryState XdgAutostart::readEntry() const
{
    EntryState state;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return state;
    bool inEntry = false;
    // Reads at most 64 KiB. A missing file gives the default state.
    for (const QByteArray& rawLine : file.read(64 * 1024).split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        if (!inEntry)
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        // The key ends at the first '=', and the value keeps any later '='.
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("Exec"))
            state.ours = unescapedString(value) == desktopExecValue(executable_);
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            state.switchedOff = true;
        else if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            state.switchedOff = true;
    }
    return state;
}

bool XdgAutostart::isEnabled()
{
    const EntryState state = readEntry();
    // Enabled only when the entry is ours and has neither Hidden=true nor
    // X-GNOME-Autostart-enabled=false.
    return state.ours && !state.switchedOff;
}

void XdgAutostart::setEnabled(bool enabled)
{
    if (!enabled) {
        // Another copy of the application may own an entry of the same name.
        if (readEntry().ours)
            QFile::remove(entryPath());
        return;
    }
    // Enabling overwrites any entry of the same name, which also clears a Hidden switch; nothing
    // is written without a usable folder and Exec.
    if (!isAvailable() || !QDir().mkpath(folder_))
        return;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(entryText().toUtf8());
    // Commit replaces the entry whole; an entry left half-written is never read.
    file.commit();
}

} // namespace Base::Linux
