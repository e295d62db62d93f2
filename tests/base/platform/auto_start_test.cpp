// Base::AutoStart over the XDG autostart entry.
#include "Base/AutoStart.h"
#include "Base/Linux/LoginItems.h"

#include "installed_backend.h"
#include "support/qt/qt_print.h"
#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Base::AutoStart;
using Base::Linux::XdgAutostart;

struct Entry {
    framory::test::TempDir dir;
    QString folder = QString::fromStdString(dir.file("autostart"));
    std::string text() const { return framory::test::readFile((folder + "/framory.desktop").toStdString()); }
};

TEST(AutoStart, WritesAndRemovesTheDesktopEntry)
{
    Entry entry;
    // The path holds a space, double quotes and a percent sign, so the Exec line written below has
    // to escape each of them.
    const QString executable = QStringLiteral("/opt/My \"Apps\"/Framory 100%/bin/framory");
    // AutoStart's static calls below act on this XdgAutostart, as the checks on the file in
    // entry.folder show.
    framory::test::InstalledBackend<Base::Linux::LoginItems> items(
        std::make_unique<XdgAutostart>(entry.folder, QStringLiteral("framory"), QStringLiteral("Framory"), executable));
    // Counts autoStartEnabledChanged emissions; the count is checked after each setEnabled to tell
    // real changes from repeated requests.
    QSignalSpy changed(AutoStart::instance(), &AutoStart::autoStartEnabledChanged);

    EXPECT_TRUE(AutoStart::isAvailable());
    EXPECT_FALSE(AutoStart::isEnabled());
    EXPECT_FALSE(AutoStart::isAutoStarted());
    AutoStart::setEnabled(true);
    EXPECT_TRUE(AutoStart::isEnabled());
    EXPECT_EQ(changed.count(), 1);
    // In the written file each double quote appears as two backslashes followed by the quote, and
    // the percent sign is doubled to %%.
    EXPECT_EQ(entry.text(), "[Desktop Entry]\nType=Application\nName=Framory\n"
                            "Exec=\"/opt/My \\\\\"Apps\\\\\"/Framory 100%%/bin/framory\"\nTerminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
    // The external desktop-file-validate tool must accept the written entry; its output and errors
    // are printed if it does not.
    const framory::test::ProcessResult check =
        framory::test::runProcess({"desktop-file-validate", (entry.folder + "/framory.desktop").toStdString()});
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;

    AutoStart::setEnabled(true);                  // asked again: no change to announce
    EXPECT_EQ(changed.count(), 1);
    // Disabling deletes the file rather than rewriting it, and counts as the second change.
    AutoStart::setEnabled(false);
    EXPECT_FALSE(AutoStart::isEnabled());
    EXPECT_FALSE(QFile::exists(entry.folder + "/framory.desktop"));
    EXPECT_EQ(changed.count(), 2);
}

// Both objects use the same folder and entry name but different executables, so they share one
// framory.desktop file.
TEST(AutoStart, OnlyItsOwnEntryCountsAndIsRemoved)
{
    Entry entry;
    XdgAutostart ours(entry.folder, QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("/opt/a/framory"));
    XdgAutostart otherCopy(entry.folder, QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("/home/u/framory"));
    otherCopy.setEnabled(true);
    // The file holds otherCopy's Exec, so ours does not count it as enabled, and disabling ours
    // leaves that entry in place.
    EXPECT_FALSE(ours.isEnabled());
    ours.setEnabled(false);
    EXPECT_TRUE(otherCopy.isEnabled());

    // Switched off in the desktop's settings: the entry stays but does not run.
    framory::test::writeFile((entry.folder + "/framory.desktop").toStdString(),
                             "[Desktop Entry]\nExec=\"/opt/a/framory\"\nX-GNOME-Autostart-enabled=false\n");
    // Our Exec with X-GNOME-Autostart-enabled=false still reads as disabled; setEnabled(true) then
    // turns it back on.
    EXPECT_FALSE(ours.isEnabled());
    ours.setEnabled(true);
    EXPECT_TRUE(ours.isEnabled());
}

TEST(AutoStart, ExecValuesFollowTheDesktopEntryQuoting)
{
    using Base::Linux::desktopExecValue;
    EXPECT_EQ(desktopExecValue(QStringLiteral("/usr/bin/framory")), QStringLiteral("\"/usr/bin/framory\""));
    // A backslash becomes two backslashes, and $ and ` each get one backslash in front, inside the
    // surrounding double quotes.
    EXPECT_EQ(desktopExecValue(QStringLiteral("/a b/$HOME/`x`\\y")), QStringLiteral("\"/a b/\\$HOME/\\`x\\`\\\\y\""));
    // A percent sign is doubled so it cannot be read as a field code such as %f.
    EXPECT_EQ(desktopExecValue(QStringLiteral("/a%f")), QStringLiteral("\"/a%%f\""));
    EXPECT_EQ(desktopExecValue(QStringLiteral("/a\nExec=/bin/evil")), QString());   // would add a line
    // An executable that cannot be quoted makes the backend report itself unavailable.
    XdgAutostart unusable(QStringLiteral("/tmp"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("/a\nb"));
    EXPECT_FALSE(unusable.isAvailable());
}

} // namespace
