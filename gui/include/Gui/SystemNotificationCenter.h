#pragma once
// Gui::SystemNotificationCenter: posts notifications to the desktop (the
// freedesktop notification service on the session bus). All operations are
// static.
#include "Gui/SystemNotification.h"

#include "Base/SafeSingleton.h"

namespace Gui {

class SystemNotificationCenter : public Base::SafeSingleton<SystemNotificationCenter> {
    Q_OBJECT
public:
    // Whether a notification service owns its name on the session bus now.
    Q_INVOKABLE static bool isAvailable();
    Q_INVOKABLE static bool isSoundSupported() { return true; }
    Q_INVOKABLE static bool isDelaySupported() { return true; }
    // The desktop asks no permission: always true.
    Q_INVOKABLE static bool isAuthorized() { return true; }
    // Nothing to ask for.
    Q_INVOKABLE static void authorize() {}
    // Posts at once, or after `delay` seconds; never blocks on the service.
    Q_INVOKABLE static void deliver(const Gui::SystemNotification& notification);

signals:
    // Declared for callers that watch clicks; the desktop service's action
    // answers are not followed, so nothing emits it.
    void notificationActivated();

protected:
    SystemNotificationCenter() = default;
};

} // namespace Gui
