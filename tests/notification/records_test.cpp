// Notification records: action indexes and the close predicate, the two list
// views' rules, and the default operating-system form.
#include "Notification/Notification.h"
#include "Notification/NotificationsFilter.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "support/qt/qt_print.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Note = Notification::Notification;

// Builds a notification with a derived description, a timestamp and optional metaInfo, which the
// views read.
QSharedPointer<Note> make(const QString& title, qint64 timestamp, const QString& metaInfo = QString())
{
    Notification::Params params;
    params.title = title;
    params.description = title + QStringLiteral(" body");
    params.timestamp = timestamp;
    params.metaInfo = metaInfo;
    return QSharedPointer<Note>::create(std::move(params));
}

// Reads each row's notification object through the Qt::UserRole + 1 role and collects its title.
QStringList titles(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), Qt::UserRole + 1).value<QObject*>()->property("title").toString();
    return out;
}

TEST(NotificationRecords, TheFirstActionReportsOneAndAFalsePredicateKeepsItOpen)
{
    Notification::Params params;
    params.firstAction = std::make_unique<Notification::Action>(QStringLiteral("A"), [] { return true; });
    params.secondAction = std::make_unique<Notification::Action>(QStringLiteral("B"), [] { return false; });
    Note n(std::move(params));
    QSignalSpy triggered(&n, &Note::actionTriggered);
    QSignalSpy closing(&n, &Note::aboutToClose);

    // The second action's predicate returns false, so no closing is announced.
    n.secondAction()->action()->trigger();
    EXPECT_EQ(closing.count(), 0);
    EXPECT_FALSE(n.hasAnnouncedClosing());
    // The first action's predicate returns true, so it emits aboutToClose with ActionTriggered.
    n.firstAction()->action()->trigger();
    ASSERT_EQ(triggered.count(), 2);
    // The second action reports index 0 and the first reports index 1.
    EXPECT_EQ(triggered[0][0].toInt(), 0);
    EXPECT_EQ(triggered[1][0].toInt(), 1);
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing[0][0].toString(), "ActionTriggered");

    // A disabled action does nothing.
    n.firstAction()->action()->setEnabled(false);
    n.firstAction()->action()->trigger();
    EXPECT_EQ(triggered.count(), 2);
}

TEST(NotificationRecords, ViewsSortNewestFirstKeepingTiesAndHideOnlyExactlyIrrelevant)
{
    Base::NotifyList list;
    Base::NotifyListModel model(&list, {});
    // List order: index 0 is the last pushed.
    for (const auto& n : {make("tie-a", 50), make("tie-b", 50), make("old", 10), make("new", 90, "Irrelevant"),
                          make("hidden", 70, "irrelevant")})
        list.append(n);

    Notification::NotificationsFilter all;
    all.setSourceModel(&model);
    // Even with ascending order, the newest comes first: 90, 70, the two 50s, then 10. The two 50s
    // keep their source order.
    all.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(titles(all), QStringList({"new", "hidden", "tie-a", "tie-b", "old"}));

    Notification::NewNotificationsFilter fresh;
    fresh.setSourceModel(&model);
    // The new view does not sort and hides only metaInfo that is exactly "irrelevant".
    // "Irrelevant", with a capital, stays listed.
    EXPECT_EQ(titles(fresh), QStringList({"tie-a", "tie-b", "old", "new"}));
}

TEST(NotificationRecords, TheSystemFormIsTitleAndDescriptionUnlessOneWasSet)
{
    const auto n = make(QStringLiteral("Render done"), 1);
    // Without a form of its own, the system form takes the title and the description as its
    // informative text, leaves the other fields empty, turns sound off and sets delay and repeat
    // to -1.
    const Gui::SystemNotification plain = n->systemNotification();
    EXPECT_EQ(plain.title, "Render done");
    EXPECT_EQ(plain.informativeText, "Render done body");
    EXPECT_TRUE(plain.identifier.isEmpty());
    EXPECT_TRUE(plain.subtitle.isEmpty());
    EXPECT_TRUE(plain.image.isNull());
    EXPECT_FALSE(plain.sound);
    EXPECT_EQ(plain.delay, -1);
    EXPECT_EQ(plain.repeat, -1);

    Gui::SystemNotification own;
    own.title = QStringLiteral("Own");
    own.sound = true;
    // A form that has been set replaces the derived one entirely, sound included.
    n->setSystemNotification(own);
    EXPECT_EQ(n->systemNotification().title, "Own");
    EXPECT_TRUE(n->systemNotification().sound);
    // time() reads the timestamp as seconds since the epoch.
    EXPECT_EQ(n->time(), QDateTime::fromSecsSinceEpoch(1));
}

} // namespace
