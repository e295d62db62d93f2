// Gui::SystemNotificationCenter
#include "Gui/SystemNotificationCenter.h"

#include "linux/DesktopNotifications.h"

namespace Gui {

bool SystemNotificationCenter::isAvailable()
{
    // Both functions forward to the Linux desktop-notification code, which talks to the
    // notification service on the session D-Bus.
    return Linux::DesktopNotifications::isAvailable();
}

void SystemNotificationCenter::deliver(const SystemNotification& notification)
{
    Linux::DesktopNotifications::deliver(notification);
}

} // namespace Gui
