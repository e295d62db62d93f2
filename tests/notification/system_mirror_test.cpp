// The centre's mirror to the desktop's notification service, on the private
// session bus of this area (dbus-run-session) with the fake service of the
// GUI tests: only while no window of ours has focus and the switch is on.
#include "center_fixture.h"

#include "support/qt/qt_wait.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

namespace {

using framory::test::waitFor;

// Adds a fake notification service to the centre fixture. The service runs as a python3 child
// process and appends each Notify call as one JSON line to record.jsonl in a temporary folder. The
// tests read that file back to see what reached the desktop.
class NotificationSystemMirror : public framory::test::CenterTest {
protected:
    // The assertion fails before the base set-up runs when FRAMORY_PRIVATE_BUS is unset or empty,
    // so no test touches a session bus that is not its own.
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("FRAMORY_PRIVATE_BUS"))
            << "runs on the private session bus of its ctest entry (dbus-run-session)";
        CenterTest::SetUp();
    }
    void TearDown() override
    {
        // Only a service that was started needs stopping. It gets up to 20 s to exit before the
        // base tear-down runs.
        if (service_.state() != QProcess::NotRunning) {
            service_.terminate();
            service_.waitForFinished(20000);
        }
        CenterTest::TearDown();
    }

    void startService()
    {
        // The record path is the service's only argument. The service writes "ready" into that
        // file once it takes calls; if the wait fails, the service's stderr is printed.
        service_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(FRAMORY_FAKE_NOTIFICATIONS), record()});
        ASSERT_TRUE(waitFor([this] { return read().contains("ready"); }))
            << service_.readAllStandardError().toStdString();
    }

    // The file lives in folder_, so it goes away with the fixture.
    QString record() const { return folder_.filePath(QStringLiteral("record.jsonl")); }
    QByteArray read() const
    {
        QFile file(record());
        // A record that does not exist yet reads as empty, so a poll before the service writes
        // anything sees no calls.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // (summary, body) of every Notify call so far.
    QList<QPair<QString, QString>> calls() const
    {
        QList<QPair<QString, QString>> found;
        QList<QByteArray> lines = read().split('\n');
        // The service may be halfway through writing a line, so the piece after the last newline
        // is dropped, whether it is empty or partial. For example, "{a}\n{b" yields only "{a}".
        lines.removeLast();   // only whole lines
        for (const QByteArray& line : lines) {
            // Lines that are not JSON objects, such as the "ready" marker, are skipped.
            if (!line.startsWith('{'))
                continue;
            const QJsonObject call = QJsonDocument::fromJson(line).object();
            found.append({call["summary"].toString(), call["body"].toString()});
        }
        return found;
    }

    QTemporaryDir folder_;
    QProcess service_;
};

TEST_F(NotificationSystemMirror, TheSwitchIgnoresRequestsWhileNoServiceRuns)
{
    // No service has been started in this test. The setter must therefore change nothing: no new
    // value, no signal and no stored setting.
    ASSERT_FALSE(Notification::Center::isSystemNotificationAvailable());
    const bool before = center().isSystemNotificationsEnabled();
    QSignalSpy changed(&center(), &Notification::Center::systemNotificationsEnabledChanged);
    center().setSystemNotificationsEnabled(!before);
    EXPECT_EQ(center().isSystemNotificationsEnabled(), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Settings/systemNotificationsEnabled")));
}

TEST_F(NotificationSystemMirror, OnlyAPushWithoutAFocusedWindowReachesTheDesktop)
{
    startService();
    ASSERT_TRUE(Notification::Center::isSystemNotificationAvailable());
    // Going through false first means the final call sets true whatever the starting value was.
    center().setSystemNotificationsEnabled(false);
    center().setSystemNotificationsEnabled(true);
    EXPECT_TRUE(QSettings().value(QStringLiteral("Settings/systemNotificationsEnabled")).toBool());

    // This is asserted first because a focused window would keep the push off the desktop.
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    center().pushNotification(make(QStringLiteral("Render done")));
    ASSERT_TRUE(waitFor([this] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0], qMakePair(QStringLiteral("Render done"), QStringLiteral("Render done text")));
    // A push that reached the desktop gets "|system" appended to its event label.
    EXPECT_EQ(events.back().label, "Render done|system");

    {
        // While this shown and activated window has focus, the push must stay off the desktop, and
        // its label has no suffix.
        QWindow window;
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &window; }));
        center().pushNotification(make(QStringLiteral("While in front")));
        EXPECT_EQ(events.back().label, "While in front");
    }
    // Leaving the scope destroys the window. Focus must fall back to none before the next pushes.
    ASSERT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
    // The switch off: nothing either. Then a last one shows that the calls are in.
    center().setSystemNotificationsEnabled(false);
    center().pushNotification(make(QStringLiteral("Switched off")));
    center().setSystemNotificationsEnabled(true);
    center().pushNotification(make(QStringLiteral("Last")));
    // A mirrored "Switched off" push would sit at index 1, so waiting for two calls and finding
    // "Last" there shows it never went out.
    ASSERT_TRUE(waitFor([this] { return calls().size() == 2; }));
    EXPECT_EQ(calls()[1].first, "Last");
}

} // namespace
