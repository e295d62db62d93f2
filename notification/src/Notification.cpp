// Notification::Notification: its actions and the closing announcements.
#include "Notification/Notification.h"

namespace Notification {

Notification::Notification(Params&& params) : params_(std::move(params))
{
    // Sets the flag for every closing announcement, whichever of close, remove, forceClose or
    // actionHasTriggered emits it. The connection's context is this, so it ends with the object.
    connect(this, &Notification::aboutToClose, this, [this] { announcedClosing_ = true; });
    // Either action may be null, and only the actions present are wired to actionHasTriggered.
    for (Action* action : {firstAction(), secondAction()}) {
        if (action)
            connect(action, &Action::actionTriggered, this, &Notification::actionHasTriggered);
    }
}

Notification::~Notification()
{
    // Cuts every connection from each present action to this object while the object is being
    // destroyed.
    for (Action* action : {firstAction(), secondAction()}) {
        if (action)
            disconnect(action, nullptr, this, nullptr);
    }
}

void Notification::setTimestamp(quint32 timestamp)
{
    // Like the two setters below, this stores the value without emitting any change signal.
    if (params_.timestamp != timestamp)
        params_.timestamp = timestamp;
}

void Notification::setMetaInfo(const QString& metaInfo)
{
    if (params_.metaInfo != metaInfo)
        params_.metaInfo = metaInfo;
}

void Notification::setDatabaseId(const QString& databaseId)
{
    if (params_.databaseId != databaseId)
        params_.databaseId = databaseId;
}

Gui::SystemNotification Notification::systemNotification() const
{
    // A system notification set through setSystemNotification takes precedence. Otherwise one is
    // built from the title and description, with its other fields left at their defaults.
    if (systemNotification_)
        return *systemNotification_;
    Gui::SystemNotification plain;
    plain.title = params_.title;
    plain.informativeText = params_.description;
    return plain;
}

void Notification::setSystemNotification(const Gui::SystemNotification& notification)
{
    // Replaces any earlier one with a copy that this object owns.
    systemNotification_ = std::make_unique<Gui::SystemNotification>(notification);
}

void Notification::close()
{
    // All closing paths emit the same signal and differ only in the reason string: "CloseClicked",
    // "RemoveClicked", "ForceClosed" or "ActionTriggered".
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
    // This reacts only when the sender is an Action, so a direct call or another sender does
    // nothing.
    const auto* action = qobject_cast<const Action*>(sender());
    if (!action)
        return;
    // The first action reports 1 and any other action reports 0, so a trigger of the second action
    // emits actionTriggered(0).
    emit actionTriggered(action == firstAction() ? 1 : 0);
    // An action with closeOnTrigger also announces closing, after actionTriggered has been
    // emitted.
    if (action->closeOnTrigger())
        emit aboutToClose(QStringLiteral("ActionTriggered"));
}

} // namespace Notification
