// Notification::Center: the list of notifications and its two views.
#include "Notification/Center.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Notification/Notification.h"

#include <algorithm>

namespace Notification {

// Both filters take the same model over list_, so one prepend shows up in the popup stack and in
// the control-panel list at once; only the user list is sorted, ascending on column 0.
Center::Center()
    : list_(new Base::NotifyList(this)),
      model_(new Base::NotifyListModel(list_, {}, this)),
      userNotifications_(new NotificationsFilter(this)),
      newNotifications_(new NewNotificationsFilter(this))
{
    userNotifications_->setSourceModel(model_);
    userNotifications_->sort(0, Qt::AscendingOrder);
    newNotifications_->setSourceModel(model_);
}

// The views and the model go before the list they show.
Center::~Center()
{
    // list_ is not deleted here: it was created with this as parent, so QObject's own destructor
    // removes it after this body has run.
    delete newNotifications_;
    delete userNotifications_;
    delete model_;
}

void Center::setUnseenNotificationsCount(int count)
{
    // Setting the current value again emits nothing.
    if (unseen_ == count)
        return;
    unseen_ = count;
    emit unseenNotificationsCountChanged();
}

void Center::pushNotification(const QSharedPointer<Notification>& notification)
{
    // A null pointer is dropped before any connection is made or any count changes.
    if (!notification)
        return;
    connect(notification.data(), &Notification::aboutToClose, this, &Center::notificationAboutToClose);
    connect(notification.data(), &Notification::closeTriggered, this, &Center::notificationCloseTriggered);
    connect(notification.data(), &Notification::removeRequested, this, &Center::notificationRemoveRequested);
    list_->prepend(notification);
    setUnseenNotificationsCount(unseen_ + 1);
}

// The flag is ignored, and the unseen count stays as it was.
void Center::clearNotifications(bool)
{
    list_->clear();
}

void Center::notificationAboutToClose(const QString& reason)
{
    // Signals from a notification that is no longer in the list, or was never pushed, are ignored.
    if (list_->indexOf(sender()) < 0)
        return;
    // Only the user's own dismissal counts as seen.
    if (reason == QLatin1String("CloseClicked") || reason == QLatin1String("ActionTriggered")) {
        unseen_ = std::max(unseen_ - 1, 0);
        emit unseenNotificationsCountChanged();
    }
}

void Center::notificationCloseTriggered()
{
    auto* notification = qobject_cast<Notification*>(sender());
    if (!notification || list_->indexOf(notification) < 0)
        return;
    // Invalidating the filter makes the popup view check its rows again against the new meta info.
    notification->setMetaInfo(QStringLiteral("irrelevant"));
    newNotifications_->invalidateFilter();
}

void Center::notificationRemoveRequested()
{
    const int index = list_->indexOf(sender());
    if (index >= 0)
        list_->remove(index);
}

} // namespace Notification
