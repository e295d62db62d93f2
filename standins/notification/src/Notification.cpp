// Notification::Notification: its actions and the closing announcements.
#include "Notification/Notification.h"

namespace Notification {

Notification::Notification(Params&& params) : params_(std::move(params))
{
    // Only the actions that exist are connected; a notification without actions connects nothing.
    for (Action* action : {firstAction(), secondAction()}) {
        if (action)
            connect(action, &Action::actionTriggered, this, &Notification::actionHasTriggered);
    }
}

Notification::~Notification() = default;

void Notification::close()
{
    emit aboutToClose(QStringLiteral("CloseClicked"));
}

void Notification::remove()
{
    emit aboutToClose(QStringLiteral("RemoveClicked"));
}

void Notification::forceClose()
{
    emit aboutToClose(QStringLiteral("ForceClosed"));
}

void Notification::actionHasTriggered()
{
    const auto* action = qobject_cast<const Action*>(sender());
    if (!action)
        return;
    // The first action reports 1 and any other action reports 0; this comes before a possible
    // close.
    emit actionTriggered(action == firstAction() ? 1 : 0);
    // Closing through an action gives the reason ActionTriggered, which Center counts as seen,
    // just as it counts CloseClicked.
    if (action->closeOnTrigger())
        emit aboutToClose(QStringLiteral("ActionTriggered"));
}

} // namespace Notification
