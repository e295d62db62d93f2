#pragma once
// Base::Linux::DesktopServices: how files reach the desktop: shown in the
// file manager (org.freedesktop.FileManager1.ShowItems on the session bus,
// else its folder opened) or opened with their default application. Tests
// install a recording stand-in with setCurrent.
#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <memory>

namespace Base::Linux {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void reveal(const QString& filePath) = 0;
    virtual void openUrl(const QUrl& url) = 0;

    // The process's services: the session-bus implementation until replaced.
    static DesktopServices& current();
    // Installs `services` (null restores the default); returns the previous.
    static std::unique_ptr<DesktopServices> setCurrent(std::unique_ptr<DesktopServices> services);
};

// The desktop's own services: reveal through the file manager on `bus`,
// falling back to opening the folder; opening through QDesktopServices.
class FreedesktopServices : public DesktopServices {
public:
    explicit FreedesktopServices(const QDBusConnection& bus = QDBusConnection::sessionBus());
    void reveal(const QString& filePath) override;
    void openUrl(const QUrl& url) override;

private:
    QDBusConnection bus_;
};

} // namespace Base::Linux
