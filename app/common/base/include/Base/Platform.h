#pragma once
// Base::Platform: facts about the running system and the build, as static
// functions (QML: the singleton "Platform").
#include <QObject>
#include <QString>

namespace Base {

class Platform : public QObject {
    Q_OBJECT
public:
    enum Architecture { UnknownArchitecture = 0, X86, X64, Armv7, Armv8 };
    Q_ENUM(Architecture)
    enum WindowsVersion { UnknownWindowsVersion = 0, WindowsXP, WindowsVista, Windows7, Windows8, Windows10 };
    Q_ENUM(WindowsVersion)
    enum MacVersion {
        UnknownMacVersion = 0, Mac10_6, Mac10_7, Mac10_8, Mac10_9, Mac10_10, Mac10_11, Mac10_12, Mac10_13,
        Mac10_14, Mac10_15
    };
    Q_ENUM(MacVersion)

    using QObject::QObject;

    Q_INVOKABLE static bool isWindows();
    Q_INVOKABLE static bool isMac();
    Q_INVOKABLE static bool isLinux();
    Q_INVOKABLE static bool isUbuntu();
    Q_INVOKABLE static bool isDebian();
    Q_INVOKABLE static bool isFedora();
    Q_INVOKABLE static bool isAndroid();
    Q_INVOKABLE static Base::Platform::WindowsVersion windowsVersion();
    Q_INVOKABLE static Base::Platform::MacVersion macVersion();
    Q_INVOKABLE static Base::Platform::Architecture architecture();
    // "linux"
    Q_INVOKABLE static QString os();
    // os() + "-64"
    Q_INVOKABLE static QString platform();
    // The distribution's VERSION_ID from /etc/os-release ("12"), else the
    // kernel release from uname ("6.1.0").
    Q_INVOKABLE static QString version();

    // The VERSION_ID value of an os-release text; "" when it has none.
    static QString versionFromOsRelease(const QByteArray& osRelease);
    // The ID value of an os-release text ("debian", "ubuntu").
    static QString distributionIdFromOsRelease(const QByteArray& osRelease);
};

} // namespace Base
