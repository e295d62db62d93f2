// Notification::Center: push order and labels, the unseen counter, the close,
// remove and clear flows with their usage events, the id table, messages of
// the message feed, the storage, and the real 10 s auto-close.
#include "center_fixture.h"

#include "Base/NotifyList.h"
#include "Feedback/Message.h"
#include "Feedback/UrlParams.h"
#include "support/app_log_file.h"
#include "support/qt/qt_wait.h"
#include "support/qt/url_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <boost/make_shared.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <map>

namespace {

using framory::test::CenterTest;
using Notification::Storage;
using Notification::StorageRecord;

// Each test starts from the fixture's state: an emptied centre, the unseen counter at 0, sound
// off, the clock fixed at `now`, and sound paths and usage events recorded.
class NotificationCenter : public CenterTest {};

TEST_F(NotificationCenter, PushPutsTheNewestFirstAndLabelsItsShowEvent)
{
    center().pushNotification(make(QStringLiteral("plain")));
    // Sound is switched on only after the first push, so only the second and third pushes reach
    // the sound player and carry "sound" in their labels.
    center().setNotificationSoundEnabled(true);
    center().pushNotification(make(QStringLiteral("pinned"), true), QStringLiteral("id-1"));
    Notification::Params params;
    params.title = QStringLiteral("from params");
    center().pushNotification(std::move(params), QStringLiteral("id-2"));

    EXPECT_EQ(titles(center().userNotificationList()), QStringList({"from params", "pinned", "plain"}));
    EXPECT_EQ(titles(center().newNotifications()), QStringList({"from params", "pinned", "plain"}));
    // A show label joins the title, then "pinned" when pinned, "sound" when sound was on, and the
    // id when one was given. The first push had none of these, so its label is just its title.
    EXPECT_EQ(sent(), QStringList({"Show|plain", "Show|pinned|pinned|sound|id-1", "Show|from params|sound|id-2"}));
    EXPECT_EQ(events.front().category, "Notification");
    EXPECT_FALSE(events.front().value);
    // Each push raises the unseen count by one: three pushes give 3.
    EXPECT_EQ(center().unseenNotificationsCount(), 3);
    // No sound file set: the empty path goes to the player, once per push while on.
    EXPECT_EQ(sounds, QStringList({"", ""}));
    EXPECT_TRUE(center().contains(QStringLiteral("id-1")));
    // contains() looks up the ids passed to pushNotification, not titles. "plain" was pushed
    // without an id, so it is not found.
    EXPECT_FALSE(center().contains(QStringLiteral("plain")));
}

TEST_F(NotificationCenter, OnlyTheUsersDismissalLowersTheUnseenCountNeverBelowZero)
{
    // Two pushes make the count 2. Only CloseClicked and ActionTriggered count as the user's
    // dismissal and take it to 1; the other three reasons leave it at 2.
    const std::map<QString, int> afterOneClose{{"CloseClicked", 1}, {"ActionTriggered", 1}, {"TimerEnd", 2},
                                               {"RemoveClicked", 2}, {"ForceClosed", 2}};
    for (const auto& [reason, expected] : afterOneClose) {
        // Each reason starts from an empty centre and a zero count, so the results do not add up
        // across iterations.
        center().clearNotifications();
        center().setUnseenNotificationsCount(0);
        center().pushNotification(make(QStringLiteral("a")));
        const auto b = make(QStringLiteral("b"));
        center().pushNotification(b);
        // Emitting aboutToClose directly gives each reason without going through close().
        emit b->aboutToClose(reason);
        EXPECT_EQ(center().unseenNotificationsCount(), expected) << reason.toStdString();
    }
    center().setUnseenNotificationsCount(0);
    QSignalSpy changed(&center(), &Notification::Center::unseenNotificationsCountChanged);
    const auto c = make(QStringLiteral("c"));
    center().pushNotification(c);
    // The count is forced back to 0 after the push, so the following user close has nothing left
    // to lower.
    center().setUnseenNotificationsCount(0);
    c->close();
    EXPECT_EQ(center().unseenNotificationsCount(), 0);
    // The three signals are the push (0 to 1), the reset to 0, and the close, which signals even
    // though the count stays at 0.
    EXPECT_EQ(changed.count(), 3) << "the close at 0 still signals";
}

TEST_F(NotificationCenter, CloseMarksIrrelevantRemoveTakesItOutAndEventsNameTheId)
{
    const auto shown = make(QStringLiteral("shown"));
    const auto removed = make(QStringLiteral("removed"));
    center().pushNotification(shown, QStringLiteral("s"));
    center().pushNotification(removed);
    events.clear();

    // close() reports CloseClicked and drops the id from the table at once. The entry stays in the
    // lists until closeTriggered.
    shown->close();
    EXPECT_FALSE(center().contains(QStringLiteral("s")));
    emit shown->closeTriggered();   // the popup stack's fade-out ended
    EXPECT_EQ(shown->metaInfo(), "irrelevant");
    // The new-notifications view hides the entry now marked "irrelevant", while the full list
    // still shows it.
    EXPECT_EQ(titles(center().newNotifications()), QStringList({"removed"}));
    EXPECT_EQ(titles(center().userNotificationList()), QStringList({"removed", "shown"}));

    removed->remove();
    emit removed->removeRequested();   // the full list's fade-out ended
    EXPECT_EQ(titles(center().userNotificationList()), QStringList({"shown"}));
    // A close label always ends with the id slot, so a notification pushed without an id leaves a
    // trailing separator.
    EXPECT_EQ(sent(), QStringList({"Close|shown|CloseClicked|s", "Close|removed|RemoveClicked|"}));

    // A notification no longer listed is ignored by every slot.
    removed->close();
    emit removed->closeTriggered();
    EXPECT_EQ(events.size(), 2u);

    center().clearNotifications();
    EXPECT_EQ(center().userNotificationList()->rowCount(), 0);
    shown->close();
    EXPECT_EQ(events.size(), 2u) << "cleared notifications are disconnected";
}

TEST_F(NotificationCenter, ActionsReportTheirIndexAndTheIdStays)
{
    Notification::Params params;
    params.title = QStringLiteral("with actions");
    params.firstAction = std::make_unique<Notification::Action>(QStringLiteral("Open"), [] { return false; });
    params.secondAction = std::make_unique<Notification::Action>(QStringLiteral("Later"), [] { return true; });
    const auto n = QSharedPointer<Notification::Notification>::create(std::move(params));
    center().pushNotification(n, QStringLiteral("act"));
    events.clear();

    // The first action reports index 1 and the second action reports index 0. Only the second
    // action's predicate returns true, and that closes the notification with ActionTriggered.
    n->firstAction()->action()->trigger();   // stays open
    EXPECT_TRUE(center().contains(QStringLiteral("act")));
    n->secondAction()->action()->trigger();   // closes
    EXPECT_EQ(sent(), QStringList({"Triggered|with actions|1|act", "Triggered|with actions|0|act",
                                   "Close|with actions|ActionTriggered|act"}));
    // The single push made the count 1; the ActionTriggered close lowers it to 0.
    EXPECT_EQ(center().unseenNotificationsCount(), 0);
}

TEST_F(NotificationCenter, TheIdTableFollowsTheLaterPushAndOutlivesAClear)
{
    const auto first = make(QStringLiteral("first"));
    const auto second = make(QStringLiteral("second"));
    center().pushNotification(first, QStringLiteral("dup"));
    // The same id again: both notifications stay listed, but the table now maps "dup" to the
    // second one.
    center().pushNotification(second, QStringLiteral("dup"));
    EXPECT_EQ(titles(center().userNotificationList()).size(), 2);
    events.clear();

    center().closeNotification(QStringLiteral("dup"));   // the later one
    first->close();
    // The first notification no longer owns "dup" in the table, so its close event carries an
    // empty id.
    EXPECT_EQ(sent(), QStringList({"Close|second|ForceClosed|dup", "Close|first|CloseClicked|"}));

    // An unknown id leaves no entry that would later hide a message.
    center().closeNotification(QStringLiteral("never-pushed"));
    EXPECT_FALSE(center().contains(QStringLiteral("never-pushed")));

    // Cleared without announcing its closing: the id stays, so its message is not shown again.
    center().pushNotification(make(QStringLiteral("kept")), QStringLiteral("msg-1"));
    // Clearing does not announce any closing, so "msg-1" stays in the id table.
    center().clearNotifications();
    EXPECT_TRUE(center().contains(QStringLiteral("msg-1")));
    // showMessage skips a message whose id is already in the table, so nothing is listed.
    center().showMessage({QStringLiteral("msg-1"), QStringLiteral("T"), QStringLiteral("C"), false, {}, {}});
    EXPECT_EQ(center().userNotificationList()->rowCount(), 0);
}

TEST_F(NotificationCenter, AContextObjectsDestructionForceClosesItsNotification)
{
    auto context = std::make_unique<QObject>();
    const auto n = make(QStringLiteral("bound"));
    // The context object is passed without an id. When the context is destroyed, the centre
    // force-closes the notification bound to it.
    center().pushNotification(n, QString(), context.get());
    events.clear();
    context.reset();
    EXPECT_EQ(sent(), QStringList({"Close|bound|ForceClosed|"}));
}

TEST_F(NotificationCenter, AMessageBecomesAPinnedEscapedNotificationWithAWebButtonOnly)
{
    // UrlParams supplies the source and locale that are appended to a web button's URL (the
    // expected URL is checked further down).
    Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(QStringLiteral("framory"), QStringLiteral("de"),
                                                                 QString());
    // The recorder captures the URLs that are opened instead of launching them.
    framory::test::UrlRecorder recorder;
    const Feedback::MessageAction web{QStringLiteral("Read"), QStringLiteral("https://news.example.org/a")};
    // The content's markup and ampersand are expected to come out HTML-escaped as the description.
    // The second of the two identical web actions gets no button.
    center().showMessage({QStringLiteral("m1"), QStringLiteral("Hello"),
                          QStringLiteral("<img src=\"https://t.example/p.png\"> & more"), false, {web, web}, {}});
    // The "file:" and "javascript:" actions of this message and the next produce no button, as the
    // loop below checks.
    center().showMessage({QStringLiteral("m2"), QStringLiteral("Local"), QStringLiteral("c"), false,
                          {{QStringLiteral("Open"), QStringLiteral("file:///etc/passwd")}}, {}});
    center().showMessage({QStringLiteral("m3"), QStringLiteral("Script"), QStringLiteral("c"), false,
                          {{QStringLiteral("Run"), QStringLiteral("javascript:alert(1)")}}, {}});

    ASSERT_EQ(center().notifications()->count(), 3);
    // Index 0 holds the newest push, so m1, shown first, sits at index 2.
    const auto* hello = qobject_cast<Notification::Notification*>(center().notifications()->at(2).data());
    EXPECT_EQ(hello->description(), "&lt;img src=&quot;https://t.example/p.png&quot;&gt; &amp; more");
    EXPECT_TRUE(hello->isPinned());
    EXPECT_EQ(hello->type(), Notification::NotificationType::Web);
    // A message's timestamp comes from the fixture's clock, not from the message.
    EXPECT_EQ(hello->timestamp(), now);
    ASSERT_NE(hello->firstAction(), nullptr);
    EXPECT_EQ(hello->secondAction(), nullptr);
    for (int i = 0; i < 2; ++i) {
        const auto* other = qobject_cast<Notification::Notification*>(center().notifications()->at(i).data());
        EXPECT_EQ(other->firstAction(), nullptr) << other->title().toStdString();
    }
    // MessageShow comes before the Show event. The message is pinned, and sound is off, so the
    // Show label has no "sound".
    EXPECT_EQ(sent().mid(0, 2), QStringList({"MessageShow|Hello|m1", "Show|Hello|pinned|m1"}));

    hello->firstAction()->action()->trigger();
    ASSERT_EQ(recorder.urls.size(), 1);
    // The query appends source and redirect-locale, taken from the UrlParams set up above.
    EXPECT_EQ(recorder.urls[0].toString(), "https://news.example.org/a?source=framory&redirect-locale=de");
    EXPECT_TRUE(sent().contains("Close|Hello|ActionTriggered|m1"));
    // The web button closes the notification with ActionTriggered, which also takes m1 out of the
    // id table.
    EXPECT_FALSE(center().contains(QStringLiteral("m1")));
    // UrlParams is torn down so the next test initializes its own.
    destroy<Feedback::UrlParams>();
}

// Records in memory; ids handed out in order.
class FakeStorage : public Storage {
public:
    // `saved` keeps the record exactly as the centre passed it, so a test can check that it came
    // without an id. `records` keeps the copy stamped with a new uuid, and that copy is what
    // load() returns.
    boost::uuids::uuid save(const StorageRecord& record) override
    {
        StorageRecord stored = record;
        stored.id = generate();
        saved.push_back(record);
        records.push_back(stored);
        return *stored.id;
    }
    std::vector<StorageRecord> load() override { return records; }
    // Removal is only recorded; `records` keeps the entry.
    void remove(const boost::uuids::uuid& id) override { removed.push_back(id); }
    void clear() override { ++clears; }

    boost::uuids::random_generator generate;
    std::vector<StorageRecord> records;
    std::vector<StorageRecord> saved;
    std::vector<boost::uuids::uuid> removed;
    int clears = 0;
};

// Attaching storage saves what is already listed, drops stored records older than a week and
// restores the rest into the full list only.
TEST_F(NotificationCenter, AStorageKeepsTheListedOnesAndRestoresTheStoredAsIrrelevant)
{
    center().pushNotification(make(QStringLiteral("listed"), true, 5));
    const int unseen = center().unseenNotificationsCount();

    auto storage = boost::make_shared<FakeStorage>();
    const boost::uuids::uuid exactlyAWeek = storage->generate(), overAWeek = storage->generate();
    // The record fields are id, title, description, type and time. `now - 604800` is exactly seven
    // days old and is kept; one second more, as in the next record, is removed.
    storage->records.push_back({exactlyAWeek, "a week", "kept", 2, now - 604800});
    storage->records.push_back({overAWeek, "a week and a second", "gone", 3, now - 604801});
    // A record with no id still loads, and its databaseId comes out empty.
    storage->records.push_back({boost::none, "no id", "\xc3\xa4", 1, now});
    events.clear();
    center().setStorage(storage);

    ASSERT_EQ(storage->saved.size(), 1u);
    EXPECT_EQ(storage->saved[0].title, "listed");
    EXPECT_EQ(storage->saved[0].time, now) << "the save time, not the notification's";
    EXPECT_FALSE(storage->saved[0].id);
    ASSERT_EQ(storage->removed.size(), 1u);
    EXPECT_EQ(storage->removed[0], overAWeek);
    EXPECT_EQ(sent(), QStringList({"Clear Outdated|Count"}));
    // The event value is the number of outdated records removed: here 1.
    EXPECT_EQ(events[0].value, boost::optional<int>(1));

    // Stored order (the listed one was saved last), all in the full list only.
    EXPECT_EQ(center().notifications()->count(), 3);
    QStringList shown = titles(center().userNotificationList());
    shown.sort();
    EXPECT_EQ(shown, QStringList({"a week", "listed", "no id"}));
    // Restored entries come back marked "irrelevant", so the new view is empty and the unseen
    // count is unchanged.
    EXPECT_EQ(center().newNotifications()->rowCount(), 0);
    EXPECT_EQ(center().unseenNotificationsCount(), unseen);
    const auto* first = qobject_cast<Notification::Notification*>(center().notifications()->at(0).data());
    // The databaseId is the uuid's canonical text form, 36 characters long.
    EXPECT_EQ(first->databaseId(), QString::fromStdString(boost::uuids::to_string(exactlyAWeek)));
    EXPECT_EQ(first->databaseId().size(), 36);
    EXPECT_EQ(first->type(), 2);
    const auto* noId = qobject_cast<Notification::Notification*>(center().notifications()->at(1).data());
    EXPECT_TRUE(noId->databaseId().isEmpty());
    EXPECT_EQ(noId->description(), QString::fromUtf8("\xc3\xa4"));

    // New pushes are saved at once; removal goes to the storage; clear empties it.
    const auto fresh = make(QStringLiteral("fresh"));
    center().pushNotification(fresh);
    // Once storage is attached, a push is saved at once and gets its uuid text as its databaseId.
    EXPECT_EQ(fresh->databaseId().size(), 36);
    fresh->remove();
    emit fresh->removeRequested();
    // The second removal, after the outdated record, is the uuid parsed back from the fresh
    // notification's databaseId.
    EXPECT_EQ(storage->removed.size(), 2u);
    // With false the lists are emptied but the storage is left alone. The two calls after this
    // clear the storage once each, giving 2.
    center().clearNotifications(false);
    EXPECT_EQ(storage->clears, 0);
    center().clearNotificationsStorage();
    center().clearNotifications();
    EXPECT_EQ(storage->clears, 2);
}

TEST_F(NotificationCenter, AnUnreadableStorageIdIsLoggedAndTheEntryStillGoes)
{
    center().setStorage(boost::make_shared<FakeStorage>());
    const auto n = make(QStringLiteral("bad id"));
    center().pushNotification(n);
    // The databaseId is overwritten with text that does not parse as a uuid, so removal fails at
    // the conversion step.
    n->setDatabaseId(QStringLiteral("not-a-uuid"));
    framory::test::AppLogFile log;
    n->remove();
    emit n->removeRequested();
    // The failed conversion is logged under the centre's name, and the entry still leaves the
    // list.
    EXPECT_EQ(center().notifications()->count(), 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Notification::Center"), std::string::npos) << text;
    EXPECT_NE(text.find("Error during lexical cast"), std::string::npos) << text;
}

TEST_F(NotificationCenter, AnUnpinnedNotificationClosesAfterTenSecondsOnlyOnce)
{
    const auto early = make(QStringLiteral("closed early"));
    const auto pinned = make(QStringLiteral("pinned"), true);
    const auto late = make(QStringLiteral("auto"));
    QElapsedTimer clock;
    clock.start();
    center().pushNotification(early, QStringLiteral("e"));
    // The pinned one never closes by its timer, and "closed early" was already closed, so only
    // "auto" may time out.
    center().pushNotification(pinned);
    center().pushNotification(late);
    early->close();
    events.clear();

    // Coarse timers fire within 5 % of their interval.
    framory::test::waitFor([&] { return !events.empty() && clock.elapsed() >= 11000; });
    // The auto-close interval is 10 s; with 5 % slack it must not fire before 9.5 s.
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_EQ(sent(), QStringList({"Close|auto|TimerEnd|"})) << "no second close of the one closed early";
    // Three pushes gave 3. The early CloseClicked lowers that to 2, and the TimerEnd close does
    // not lower it.
    EXPECT_EQ(center().unseenNotificationsCount(), 2);
}

} // namespace
