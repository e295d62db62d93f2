// Notification::Action: forwards its Base::Action's trigger.
#include "Notification/Action.h"

namespace Notification {

// The Base::Action is a child of this object, so it is deleted with it.
Action::Action(const QString& title, std::function<bool()> closeOnTrigger, QObject* parent)
    : QObject(parent), title_(title), action_(new Base::Action(this)), closeOnTrigger_(std::move(closeOnTrigger))
{
    // Every trigger of the inner action is forwarded as actionTriggered, which the notification
    // listens to.
    connect(action_, &Base::Action::triggered, this, &Action::actionTriggered);
}

} // namespace Notification
