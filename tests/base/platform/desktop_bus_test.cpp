// The D-Bus layers against fake desktop services on a private bus: reveal
// through the file manager, the idle-sleep inhibitor of the login manager.
#include "Base/Linux/DesktopServices.h"
#include "Base/Linux/SleepInhibitor.h"
#include "Base/SystemSleep.h"

#include "installed_backend.h"
#include "private_bus.h"
#include "support/qt/qt_print.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using framory::test::PrivateBus;

// The freedesktop services with opening recorded instead of started.
class OpenRecorded : public Base::Linux::FreedesktopServices {
public:
    using FreedesktopServices::FreedesktopServices;
    // Records URLs instead of launching anything, so the fallback can be checked.
    void openUrl(const QUrl& url) override { opened << url; }
    QList<QUrl> opened;
};

TEST(DesktopBus, RevealAsksTheFileManagerToShowTheFile)
{
    PrivateBus& bus = PrivateBus::instance();
    // Desktop services on a private-bus connection whose calls the fake services record.
    OpenRecorded desktop(bus.connect(QStringLiteral("reveal")));
    desktop.reveal(QStringLiteral("/home/u/Videos/Summer trip #1.mp4"));
    ASSERT_TRUE(bus.waitForRecord(1));
    // Space and # in the path are percent-encoded as %20 and %23, and the startup value is empty.
    EXPECT_EQ(bus.recorded().value(0),
              QStringLiteral("ShowItems file:///home/u/Videos/Summer%20trip%20%231.mp4 startup="));
    // Nothing was opened, so the fallback was not used.
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(DesktopBus, WithoutAFileManagerTheFolderIsOpened)
{
    // A connection that was never opened, so reveal falls back to opening the parent folder of the
    // file.
    OpenRecorded desktop(QDBusConnection(QStringLiteral("not connected")));
    desktop.reveal(QStringLiteral("/home/u/Videos/clip.mp4"));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Videos"))});
}

TEST(DesktopBus, SleepInhibitorIsTakenOnceAndReleased)
{
    PrivateBus& bus = PrivateBus::instance();
    const int before = bus.recorded().size();
    framory::test::InstalledBackend<Base::Linux::SleepInhibitor> inhibitor(
        std::make_unique<Base::Linux::LogindInhibitor>(bus.connect(QStringLiteral("sleep")), QStringLiteral("Framory")));
    using Base::SystemSleep;

    SystemSleep::preventIf(true);                     // choice off: nothing taken
    EXPECT_FALSE(SystemSleep::isPrevented());
    // Turning the choice on before a request is what lets preventIf take the inhibitor.
    SystemSleep::setEnabled(true);
    SystemSleep::preventIf(true);
    // A second request while already held records no second Inhibit call.
    SystemSleep::preventIf(true);
    EXPECT_TRUE(SystemSleep::isPrevented());
    ASSERT_TRUE(bus.waitForRecord(before + 1));
    SystemSleep::preventIf(false);
    EXPECT_FALSE(SystemSleep::isPrevented());
    ASSERT_TRUE(bus.waitForRecord(before + 2));
    // One Inhibit for idle:sleep and one release, in that order.
    EXPECT_EQ(bus.recorded().mid(before),
              (QStringList{QStringLiteral("Inhibit what=idle:sleep who=Framory why=Prevent system sleep mode=block"),
                           QStringLiteral("Released what=idle:sleep")}));
}

TEST(DesktopBus, WithoutALoginManagerNothingIsHeld)
{
    Base::Linux::LogindInhibitor inhibitor(QDBusConnection(QStringLiteral("not connected")), QStringLiteral("x"));
    // With no bus, prevent reports that nothing is held.
    EXPECT_FALSE(inhibitor.prevent());
}

TEST(SystemSleep, FirstChangeReadsTheStoredChoiceFirst)
{
    // Stored true so the first setEnabled(false) has to read it to see a change.
    QSettings().setValue(QStringLiteral("Settings/preventSleep"), true);
    QSignalSpy changed(Base::SystemSleep::instance(), &Base::SystemSleep::preventingEnabledChanged);
    Base::SystemSleep::setEnabled(false);
    // The stored true was read first, so setting false is a change and is announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(QSettings().value(QStringLiteral("Settings/preventSleep")).toBool());
    EXPECT_TRUE(Base::SystemSleep::isSet());
    Base::SystemSleep::setEnabled(false);
    // Repeating the same value announces nothing.
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
