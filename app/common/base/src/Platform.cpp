// Base::Platform: system facts read from /etc/os-release and uname.
#include "Base/Platform.h"

#include <QFile>
#include <QSysInfo>

namespace Base {
namespace {

QByteArray osRelease()
{
    // The first readable file wins, read to at most 64 KiB; when neither opens, every lookup
    // yields an empty string.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file{QString::fromLatin1(path)};
        if (file.open(QIODevice::ReadOnly))
            return file.read(64 * 1024);
    }
    return QByteArray();
}

// KEY=value, KEY="value" or KEY='value' (shell-style quoting without expansion).
QString osReleaseValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Requiring "KEY=" means "ID" does not match "VERSION_ID=" or "ID_LIKE=" lines. The first
        // matching line wins.
        if (!line.startsWith(key + '='))
            continue;
        QByteArray value = line.mid(key.size() + 1);
        // Only a matching pair of quotes is stripped: VERSION_ID="1.2" gives 1.2, while a lone
        // quote stays. Escapes are not processed.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

bool isDistribution(const char* id)
{
    // Rereads the file on each call and compares the ID exactly, case included.
    return Platform::distributionIdFromOsRelease(osRelease()) == QLatin1String(id);
}

} // namespace

bool Platform::isWindows() { return false; }
bool Platform::isMac() { return false; }
bool Platform::isLinux() { return true; }
bool Platform::isUbuntu() { return isDistribution("ubuntu"); }
bool Platform::isDebian() { return isDistribution("debian"); }
bool Platform::isFedora() { return isDistribution("fedora"); }
bool Platform::isAndroid() { return false; }
Platform::WindowsVersion Platform::windowsVersion() { return UnknownWindowsVersion; }
Platform::MacVersion Platform::macVersion() { return UnknownMacVersion; }

Platform::Architecture Platform::architecture()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return X64;
    if (cpu == QLatin1String("i386"))
        return X86;
    // arm64 is tested before the "arm" prefix, which would otherwise map it to Armv7.
    if (cpu == QLatin1String("arm64"))
        return Armv8;
    if (cpu.startsWith(QLatin1String("arm")))
        return Armv7;
    return UnknownArchitecture;
}

QString Platform::os() { return QStringLiteral("linux"); }
// Always "linux-64", whatever architecture reports.
QString Platform::platform() { return os() + QStringLiteral("-64"); }

QString Platform::version()
{
    const QString fromRelease = versionFromOsRelease(osRelease());
    // Without VERSION_ID the kernel version is reported instead.
    return fromRelease.isEmpty() ? QSysInfo::kernelVersion() : fromRelease;
}

QString Platform::versionFromOsRelease(const QByteArray& text)
{
    return osReleaseValue(text, "VERSION_ID");
}

QString Platform::distributionIdFromOsRelease(const QByteArray& text)
{
    return osReleaseValue(text, "ID");
}

} // namespace Base
