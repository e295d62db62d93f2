// Base::AutoStart: the login entry through the platform's login items.
#include "Base/AutoStart.h"

#include "Base/Linux/LoginItems.h"

namespace Base {

bool AutoStart::isAvailable()
{
    return Linux::LoginItems::current().isAvailable();
}

bool AutoStart::isAutoStarted()
{
    // No launch is reported as automatic.
    return false;
}

bool AutoStart::isEnabled()
{
    return Linux::LoginItems::current().isEnabled();
}

void AutoStart::setEnabled(bool enabled)
{
    Linux::LoginItems& items = Linux::LoginItems::current();
    // The state is compared before and after the request, so autoStartEnabledChanged fires only
    // when the login entry really changed; a request that changes nothing stays silent.
    const bool before = items.isEnabled();
    items.setEnabled(enabled);
    if (items.isEnabled() != before) {
        if (AutoStart* object = instance())
            emit object->autoStartEnabledChanged();
    }
}

} // namespace Base
