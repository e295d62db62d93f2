#pragma once
// Notification::Center: the in-app notification centre (QML: the singleton
// Center of "orvane.notification"). It keeps the notifications and offers the
// popup stack (newNotifications) and the control panel's list
// (userNotificationList). In this build nothing pushes a notification, so
// both lists stay empty; no timer, sound, usage event or operating-system
// notification is involved.
#include "Base/SafeSingleton.h"
#include "Notification/NotificationsFilter.h"

#include <QSharedPointer>

namespace Base {
class NotifyList;
class NotifyListModel;
} // namespace Base

namespace Notification {

class Notification;

class Center : public Base::SafeSingleton<Center> {
    Q_OBJECT
    Q_PROPERTY(NotificationsFilter* userNotificationList READ userNotificationList CONSTANT)
    Q_PROPERTY(NewNotificationsFilter* newNotifications READ newNotifications CONSTANT)
    Q_PROPERTY(int unseenNotificationsCount READ unseenNotificationsCount WRITE setUnseenNotificationsCount NOTIFY
                   unseenNotificationsCountChanged)
public:
    NotificationsFilter* userNotificationList() const { return userNotifications_; }
    NewNotificationsFilter* newNotifications() const { return newNotifications_; }
    int unseenNotificationsCount() const { return unseen_; }
    void setUnseenNotificationsCount(int count);

    // Shows a notification at the top of both lists and counts it unseen.
    void pushNotification(const QSharedPointer<Notification>& notification);
    Q_INVOKABLE void clearNotifications(bool clearDbEntries = true);

signals:
    void unseenNotificationsCountChanged();

protected:
    Center();
    ~Center() override;

protected slots:
    void notificationAboutToClose(const QString& reason);
    void notificationCloseTriggered();
    void notificationRemoveRequested();

private:
    Base::NotifyList* list_;
    Base::NotifyListModel* model_;
    NotificationsFilter* userNotifications_;
    NewNotificationsFilter* newNotifications_;
    int unseen_ = 0;
};

} // namespace Notification
