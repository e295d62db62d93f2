// Base::Action: enabled flag and trigger.
#include "Base/Action.h"

namespace Base {

Action::Action(QObject* parent) : QObject(parent) {}

void Action::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit enabledChanged();
}

void Action::trigger()
{
    // While disabled, neither the handler runs nor triggered is emitted; otherwise the handler, if
    // set, runs before the signal.
    if (!enabled_)
        return;
    if (handler)
        handler();
    emit triggered();
}

} // namespace Base
