// The QML module "orvane.notification": the centre as a singleton owned by
// C++, its lists for the kit's views, and the types QML may not create.
#include "Notification/Center.h"

#include "center_fixture.h"
#include "support/qt/qml_probe.h"

#include <QQmlEngine>

using Notification::Center;

namespace {

using framory::test::createFromQml;

// Uses the centre fixture, so the singleton that QML sees is already emptied, with its counter at
// 0.
class NotificationModule : public framory::test::CenterTest {};

TEST_F(NotificationModule, CenterOffersEmptyListsToQml)
{
    framory::test::QmlWarnings warnings;
    QQmlEngine engine;
    warnings.watch(engine);
    QString errors;
    // The probe reads the Center singleton, its two list models, the counter and an enum value,
    // then clears the centre when it is completed.
    const auto probe = createFromQml(engine, QStringLiteral(
        "import QtQml 2.15\nimport orvane.notification 1.0\n"
        "QtObject { property QtObject center: Center;"
        " property int newCount: Center.newNotifications.rowCount();"
        " property int allCount: Center.userNotificationList.rowCount();"
        " property int unseen: Center.unseenNotificationsCount;"
        " property int error: NotificationType.Error;"
        " Component.onCompleted: Center.clearNotifications() }"), &errors);
    ASSERT_NE(probe, nullptr) << errors.toStdString();
    // QML's Center is the same object as the C++ instance.
    EXPECT_EQ(probe->property("center").value<QObject*>(), Center::instance());
    EXPECT_EQ(probe->property("newCount").toInt(), 0);
    EXPECT_EQ(probe->property("allCount").toInt(), 0);
    EXPECT_EQ(probe->property("unseen").toInt(), 0);
    // The enum value exposed to QML is checked against its number, 3.
    EXPECT_EQ(probe->property("error").toInt(), 3);
    // C++ ownership keeps the QML engine from deleting the singleton.
    EXPECT_EQ(QQmlEngine::objectOwnership(Center::instance()), QQmlEngine::CppOwnership);
    // Qt::UserRole + 1 is the "object" role; the tests' titles() helpers read the notification's
    // title through it.
    EXPECT_EQ(Center::instance()->userNotificationList()->roleNames().value(Qt::UserRole + 1), QByteArray("object"));
    EXPECT_TRUE(warnings.list().isEmpty()) << warnings.list().join('\n').toStdString();
}

TEST_F(NotificationModule, TypesQmlMayNotCreateSayWhy)
{
    QQmlEngine engine;
    for (const auto& [type, reason] : {std::pair{"NotificationsFilter", "Cant'create Filter!"},
                                       std::pair{"NewNotificationsFilter", "Cant'create Filter!"},
                                       std::pair{"NotificationType", "Cant'create NotificationType enum!"}}) {
        QString errors;
        // Creating any of these types fails: the call returns null and the errors carry the type's
        // own reason text.
        EXPECT_EQ(createFromQml(engine, QStringLiteral("import QtQml 2.15\nimport orvane.notification 1.0\n%1 {}")
                                     .arg(QLatin1String(type)),
                         &errors),
                  nullptr);
        EXPECT_TRUE(errors.contains(QLatin1String(reason))) << type << ": " << errors.toStdString();
    }
}

} // namespace
