#pragma once
// Notification::Center: the in-app notification centre (QML: the singleton
// Center of "orvane.notification"). It keeps the notifications, newest
// first, and offers the popup stack (newNotifications) and the control
// panel's list (userNotificationList). A push also goes to the desktop's
// notification service when no window of ours has focus (switch
// "Settings/systemNotificationsEnabled"), plays the sound file when
// "Settings/notificationSoundEnabled" is on, closes an unpinned notification
// after 10 s and sends a usage event; every close and button press sends one
// too. With a storage installed the notifications outlive the run.
//
// GUI thread only.
#include "Notification/NotificationsFilter.h"
#include "Notification/Notification.h"
#include "Notification/Storage.h"

#include "Base/SafeSingleton.h"

#include <QHash>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <boost/shared_ptr.hpp>

#include <functional>

namespace Base {
class NotifyList;
class NotifyListModel;
class ListChangedSignalArgs;
} // namespace Base

namespace Feedback {
struct Message;
}

namespace Notification {


class Center : public Base::SafeSingleton<Center> {
    Q_OBJECT
    Q_PROPERTY(NotificationsFilter* userNotificationList READ userNotificationList CONSTANT)
    Q_PROPERTY(NewNotificationsFilter* newNotifications READ newNotifications CONSTANT)
    Q_PROPERTY(int unseenNotificationsCount READ unseenNotificationsCount WRITE setUnseenNotificationsCount NOTIFY
                   unseenNotificationsCountChanged)
    Q_PROPERTY(bool notificationSoundEnabled READ isNotificationSoundEnabled WRITE setNotificationSoundEnabled NOTIFY
                   notificationSoundEnabledChanged)
    Q_PROPERTY(bool systemNotificationsAvailable READ isSystemNotificationAvailable CONSTANT)
    Q_PROPERTY(bool systemNotificationsEnabled READ isSystemNotificationsEnabled WRITE setSystemNotificationsEnabled
                   NOTIFY systemNotificationsEnabledChanged)
public:
    // What the centre takes from its surroundings; tests replace it.
    struct Environment {
        std::function<qint64()> now;                   // seconds since the epoch
        std::function<void(const QString&)> playSound; // Multimedia::playAlertSound
    };
    void setEnvironment(Environment environment);

    NotificationsFilter* userNotificationList() const { return userNotifications_; }
    NewNotificationsFilter* newNotifications() const { return newNotifications_; }
    int unseenNotificationsCount() const { return unseen_; }
    void setUnseenNotificationsCount(int count);

    bool isNotificationSoundEnabled() const { return soundEnabled_; }
    void setNotificationSoundEnabled(bool enabled);
    static bool isSystemNotificationAvailable();
    bool isSystemNotificationsEnabled() const { return systemEnabled_; }
    // Ignored while the desktop offers no notification service.
    void setSystemNotificationsEnabled(bool enabled);

    // Shows a notification at the top of both lists. A non-empty id can
    // later close it; a context object closes it when it is destroyed.
    void pushNotification(const QSharedPointer<Notification>& notification, const QString& id = QString(),
                          QPointer<QObject> context = nullptr);
    void pushNotification(Params&& params, const QString& id = QString(), QPointer<QObject> context = nullptr);
    // A message of the message feed as a pinned notification; not again
    // while its earlier one has not announced its closing.
    void showMessage(const Feedback::Message& message);

    // Whether a notification pushed with this id has not announced its closing yet.
    bool contains(const QString& id) const;
    void closeNotification(const QString& id);
    Q_INVOKABLE void clearNotifications(bool clearDbEntries = true);

    // Saves the listed notifications not stored yet, then lists the stored
    // ones (full list only) and removes those older than 7 days.
    void setStorage(boost::shared_ptr<Storage> storage);
    void clearNotificationsStorage();
    void setAudioFilePath(const QString& path) { audioFilePath_ = path; }
    Base::NotifyList* notifications() const { return list_; }

signals:
    void notificationSoundEnabledChanged();
    void notificationPushed(QSharedPointer<Notification> notification);
    void systemNotificationsEnabledChanged();
    void unseenNotificationsCountChanged();

protected:
    Center();
    ~Center() override;

protected slots:
    void notificationAboutToClose(const QString& reason);
    void notificationCloseTriggered();
    void notificationActionTriggered(int actionIndex);
    void notificationRemoveRequested();
    void onNotificationListChanged(const Base::ListChangedSignalArgs& args);

private:
    Notification* listedSender() const;
    // The id under which the notification was pushed; empty when none.
    QString idOf(const Notification* notification) const;
    void removeNotification(int index);
    void clearOutdatedNotifications();
    void saveNotificationToDB(Notification& notification);
    void retrieveSavedNotifications();
    void removeDbNotification(const QString& id);

    Base::NotifyList* list_;
    Base::NotifyListModel* model_;
    NotificationsFilter* userNotifications_;
    NewNotificationsFilter* newNotifications_;
    QHash<QString, QWeakPointer<Notification>> ids_;
    boost::shared_ptr<Storage> storage_;
    bool systemEnabled_;
    bool soundEnabled_;
    QString audioFilePath_;
    int unseen_ = 0;
    Environment environment_;
};

} // namespace Notification
