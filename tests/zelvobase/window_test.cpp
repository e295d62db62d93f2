// The family main view and the toolkit's components in real windows under
// Xvfb (GLX through Mesa's llvmpipe, so shader effects draw): the About
// window opened through the window host, its title and Escape; showAlert()
// on a window without the focus; and screenshots kept in the build tree
// (build/.../screenshots) for a person to look at.
#include "support/qt/colour_count.h"
#include "support/qt/xvfb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace framory::test {
namespace {

void startProbe(QProcess& probe, const QString& display, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Leaks of the X, GL and font libraries are not this program's.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(FRAMORY_WINDOW_PROBE), arguments);
}

QString screenshotDir()
{
    QDir().mkpath(QStringLiteral(FRAMORY_SCREENSHOT_DIR));
    return QStringLiteral(FRAMORY_SCREENSHOT_DIR);
}

TEST(FamilyMainWindow, AboutOpensThroughTheHostAndClosesOnEscapeThenAlertReachesTheWindow)
{
    const QString missing = missingTools({QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop")});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    Xvfb server;
    ASSERT_FALSE(server.display().isEmpty());
    const QString shots = screenshotDir();
    QFile::remove(shots + QStringLiteral("/about.png"));

    QProcess probe;
    const QString view = QUrl::fromLocalFile(QStringLiteral(FRAMORY_TEST_SOURCE_DIR "/qml/data/TestMain.qml")).toString();
    startProbe(probe, server.display(), {QStringLiteral("main"), view, shots});
    ASSERT_TRUE(probe.waitForStarted(kXvfbDeadlineMs));

    const QString mainLine = waitForProbeLine(probe, QStringLiteral("main "));
    ASSERT_FALSE(mainLine.isEmpty());
    const QString mainWindow = mainLine.section(QLatin1Char(' '), 1);
    EXPECT_EQ(windowNamed(server.display(), QStringLiteral("Framory Test")).toULongLong(), mainWindow.toULongLong());

    // The About window: a window of its own, titled by its view model's name.
    const QString about = windowNamed(server.display(), QStringLiteral("About Framory"));
    ASSERT_FALSE(about.isEmpty());
    EXPECT_NE(about.toULongLong(), mainWindow.toULongLong());
    ASSERT_EQ(waitForProbeLine(probe, QStringLiteral("about-shot")), QStringLiteral("about-shot"));
    x11(server.display(), QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), about});
    x11(server.display(), QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_FALSE(waitForProbeLine(probe, QStringLiteral("about-closed")).isEmpty());

    // A window that has the focus is never alerted: focus the other one.
    const QString other = windowNamed(server.display(), QStringLiteral("Probe Other"));
    ASSERT_FALSE(other.isEmpty());
    x11(server.display(), QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), other});
    probe.write("alert\n");
    // Qt 5's X11 layer asks the window manager for attention
    // (_NET_WM_STATE_DEMANDS_ATTENTION); bare Xvfb has none to show it, so
    // what is checked is that the alert reached a window without the focus.
    EXPECT_EQ(waitForProbeLine(probe, QStringLiteral("alerted")), QStringLiteral("alerted inactive"));

    probe.write("quit\n");
    probe.closeWriteChannel();
    EXPECT_EQ(finish(probe), 0);
    EXPECT_GT(colourCount(shots + QStringLiteral("/about.png")), 8);
    EXPECT_GT(colourCount(shots + QStringLiteral("/main-window.png")), 8);
}

TEST(ComponentScreenshots, AreTakenWithShaderEffects)
{
    const QString missing = missingTools({QStringLiteral("Xvfb")});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    Xvfb server;
    ASSERT_FALSE(server.display().isEmpty());
    const QString shots = screenshotDir();
    QProcess probe;
    startProbe(probe, server.display(), {QStringLiteral("shots"), shots});
    ASSERT_TRUE(probe.waitForStarted(kXvfbDeadlineMs));
    const char* const names[] = {"application-window", "message-dialog", "date-picker", "media-item-states"};
    // One picture after the other, each in its own time.
    for (const char* name : names)
        ASSERT_EQ(waitForProbeLine(probe, QLatin1String(name)), QLatin1String(name));
    EXPECT_EQ(finish(probe), 0);
    for (const char* name : names)
        EXPECT_GT(colourCount(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")), 8) << name;
}

} // namespace
} // namespace framory::test
