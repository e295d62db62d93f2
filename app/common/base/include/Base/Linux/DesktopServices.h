#pragma once
// Base::Linux::DesktopServices: how files reach the desktop: shown in the
// file manager (org.freedesktop.FileManager1.ShowItems on the session bus,
// else its folder opened) or opened with their default application. Tests
// install a recording stand-in (Backend::setCurrent).
#include "Base/Linux/Backend.h"

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <memory>

namespace Base::Linux {

class DesktopServices : public Backend<DesktopServices> {
public:
    virtual ~DesktopServices() = default;
    virtual void reveal(const QString& filePath) = 0;
    virtual void openUrl(const QUrl& url) = 0;

    // The session-bus implementation.
    static std::unique_ptr<DesktopServices> makeDefault();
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
