#pragma once
// Gui::Linux::DesktopNotifications: the notification back end over QtDBus,
// "org.freedesktop.Notifications" on the session bus.
#include "Gui/SystemNotification.h"

#include <QImage>
#include <QVariantMap>

namespace Gui::Linux {

class DesktopNotifications {
public:
    static bool isAvailable();
    static void deliver(const SystemNotification& notification);

    // The Notify call's texts and hints (exposed for tests of the mapping).
    static QString body(const SystemNotification& notification);
    static QVariantMap hints(const SystemNotification& notification);
    // The largest centred square of the picture.
    static QImage centredSquare(const QImage& image);

private:
    static void post(const SystemNotification& notification);
};

} // namespace Gui::Linux
