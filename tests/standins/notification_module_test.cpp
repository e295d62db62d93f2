// The QML module "orvane.notification" and the centre behind it: empty lists
// for the kit's views, the unseen counter, and the close and remove flows.
#include "Notification/Center.h"
#include "Notification/Notification.h"

#include "support/qt/service_fixture.h"
#include "support/qt/qml_probe.h"

#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

using Notification::Center;

namespace {

using framory::test::createFromQml;

// Builds a notification with two actions. Below, the first closes its notification when triggered,
// and the second keeps it open.
QSharedPointer<Notification::Notification> notification(const QString& title, qint64 timestamp)
{
    Notification::Params params;
    params.title = title;
    params.timestamp = timestamp;
    params.firstAction = std::make_unique<Notification::Action>(QStringLiteral("Open"), [] { return true; });
    params.secondAction = std::make_unique<Notification::Action>(QStringLiteral("Later"), [] { return false; });
    return QSharedPointer<Notification::Notification>::create(std::move(params));
}

TEST(StandinsNotificationModule, CenterOffersEmptyListsToQml)
{
    // Any warning the engine reports while creating the object fails the test at the end.
    framory::test::QmlWarnings warnings;
    QQmlEngine engine;
    warnings.watch(engine);
    QString errors;
    // The object reads each property once, when it is created. clearNotifications is called from
    // QML to show that QML may call it.
    const auto probe = createFromQml(engine, QStringLiteral(
        "import QtQml 2.15\nimport orvane.notification 1.0\n"
        "QtObject { property QtObject center: Center;"
        " property int newCount: Center.newNotifications.rowCount();"
        " property int allCount: Center.userNotificationList.rowCount();"
        " property int unseen: Center.unseenNotificationsCount;"
        " property int error: NotificationType.Error;"
        " Component.onCompleted: Center.clearNotifications() }"), &errors);
    ASSERT_NE(probe, nullptr) << errors.toStdString();
    EXPECT_EQ(probe->property("center").value<QObject*>(), Center::instance());
    EXPECT_EQ(probe->property("newCount").toInt(), 0);
    EXPECT_EQ(probe->property("allCount").toInt(), 0);
    EXPECT_EQ(probe->property("unseen").toInt(), 0);
    // NotificationType.Error has the value 3 as QML sees it.
    EXPECT_EQ(probe->property("error").toInt(), 3);
    // The singleton stays owned by C++, so destroying the engine does not delete it.
    EXPECT_EQ(QQmlEngine::objectOwnership(Center::instance()), QQmlEngine::CppOwnership);
    // The list exposes each notification under role UserRole + 1, named "object"; titleAt below
    // reads that role.
    EXPECT_EQ(Center::instance()->userNotificationList()->roleNames().value(Qt::UserRole + 1), QByteArray("object"));
    EXPECT_TRUE(warnings.list().isEmpty()) << warnings.list().join('\n').toStdString();
}

TEST(StandinsNotificationModule, TypesQmlMayNotCreateSayWhy)
{
    QQmlEngine engine;
    // Each reason is looked for as a substring of the engine's errors, spelled as the module
    // registers it.
    for (const auto& [type, reason] : {std::pair{"NotificationsFilter", "Cant'create Filter!"},
                                       std::pair{"NewNotificationsFilter", "Cant'create Filter!"},
                                       std::pair{"NotificationType", "Cant'create NotificationType enum!"}}) {
        QString errors;
        EXPECT_EQ(createFromQml(engine, QStringLiteral("import QtQml 2.15\nimport orvane.notification 1.0\n%1 {}")
                                     .arg(QLatin1String(type)),
                         &errors),
                  nullptr);
        EXPECT_TRUE(errors.contains(QLatin1String(reason))) << type << ": " << errors.toStdString();
    }
}

TEST(StandinsNotificationModule, PushedNotificationsLeaveThePopupStackOnCloseAndTheListOnRemove)
{
    Center& center = *Center::instance();
    // The centre is a process-wide singleton, so it is emptied and its counter zeroed before the
    // spy starts counting.
    center.clearNotifications();
    center.setUnseenNotificationsCount(0);
    QSignalSpy unseen(&center, &Center::unseenNotificationsCountChanged);

    const auto older = notification(QStringLiteral("older"), 100);
    const auto newer = notification(QStringLiteral("newer"), 200);
    center.pushNotification(newer);
    // The full list is ordered by timestamp, not by push order, so "newer" is row 0.
    center.pushNotification(older);   // pushed last, yet older
    EXPECT_EQ(center.unseenNotificationsCount(), 2);
    const auto titleAt = [](QAbstractItemModel* model, int row) {
        return model->data(model->index(row, 0), Qt::UserRole + 1).value<QObject*>()->property("title").toString();
    };
    EXPECT_EQ(titleAt(center.userNotificationList(), 0), QStringLiteral("newer"));

    // The popup's close button, then the view's fade-out end.
    newer->close();
    emit newer->closeTriggered();
    // Afterwards one notification is unseen and only "older" is left in the popup stack, while the
    // full list keeps both.
    EXPECT_EQ(center.unseenNotificationsCount(), 1);
    ASSERT_EQ(center.newNotifications()->rowCount(), 1);
    EXPECT_EQ(titleAt(center.newNotifications(), 0), QStringLiteral("older"));
    EXPECT_EQ(center.userNotificationList()->rowCount(), 2);

    // An action that keeps the notification open reports its index (second = 0).
    QSignalSpy triggered(older.data(), &Notification::Notification::actionTriggered);
    older->secondAction()->action()->trigger();
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered[0][0].toInt(), 0);
    // Keeping the notification open leaves the counter at 1.
    EXPECT_EQ(center.unseenNotificationsCount(), 1);

    // The full list's remove: only the user's dismissal counts as seen.
    older->remove();
    emit older->removeRequested();
    // Removal shortens the full list but leaves the counter at 1.
    EXPECT_EQ(center.userNotificationList()->rowCount(), 1);
    EXPECT_EQ(center.unseenNotificationsCount(), 1);

    newer->firstAction()->action()->trigger();   // closes on trigger
    // An action that closes its notification counts it as seen, so the counter reaches 0.
    EXPECT_EQ(center.unseenNotificationsCount(), 0);
    // A second close of a notification that is already closed.
    newer->close();
    EXPECT_EQ(center.unseenNotificationsCount(), 0) << "never below 0";
    EXPECT_EQ(unseen.count(), 5);
    center.clearNotifications();
    // Clearing empties the full list as well as the popup stack.
    EXPECT_EQ(center.userNotificationList()->rowCount(), 0);
}

} // namespace
