// The host in a process of its own (tests/mvvm/window_probe.cpp), as the
// application runs it: the remembered main-window rectangle across runs
// (offscreen, settings in a temporary HOME), and under Xvfb the close
// shortcut with its vetting, the size hints X11 sees and the exit code.
#include "support/qt/qt_print.h"
#include "support/qt/xvfb.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace framory::test {
namespace {

// In milliseconds; used both for starting the probe and for waiting on it.
constexpr int kDeadlineMs = 120000; // generous: the probe runs under the sanitizers

// A temporary HOME with the probe's settings file inside.
class ProbeHome {
public:
    QString path() const { return QString::fromStdString(dir_.path().string()); }
    // Matches the organisation and application names the probe sets. Because environment removes
    // XDG_CONFIG_HOME, Qt places the file under HOME/.config.
    QString settingsFile() const { return path() + QStringLiteral("/.config/FramoryTests/probe.conf"); }
    // Opens the file directly in INI format, so the test reads what the probe wrote, whatever the
    // test process's own application names are.
    QVariant stored(const QString& key) const { return QSettings(settingsFile(), QSettings::IniFormat).value(key); }
    void store(const QString& key, const QVariant& value) const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    // Returns a file URL, the form the probe takes as its single argument.
    QString writeView(const std::string& name, const std::string& qml) const
    {
        const std::string file = dir_.file(name + ".qml");
        std::ofstream(file) << qml;
        return QUrl::fromLocalFile(QString::fromStdString(file)).toString();
    }

    // Each run gets HOME set to the temporary folder, the given platform and the software Quick
    // renderer. DISPLAY is changed only when a display is given.
    QProcessEnvironment environment(const QString& platform, const QString& display = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // Leaks of the X and font libraries are not this program's; the exit
        // code must be the host's own.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }

private:
    TempDir dir_;
};

void startProbe(QProcess& probe, const QProcessEnvironment& env, const QString& view)
{
    probe.setProcessEnvironment(env);
    // The probe's standard error goes straight to the test's own, so its warnings appear in the
    // test log.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(FRAMORY_WINDOW_PROBE), {view});
    ASSERT_TRUE(probe.waitForStarted(kDeadlineMs));
}

TEST(MvvmWindowProbe, FixedSizeMainWindowLeavesTheStoredRectangleAcrossRuns)
{
    ProbeHome home;
    const QRect stored(10, 20, 640, 400);
    // Stored before any run, as a rectangle left by an earlier session would be.
    home.store(QStringLiteral("Dialog/mainWindowRect"), stored);
    const QString fixed = home.writeView("Fixed", R"(
import QtQuick 2.15
Item {
    width: 320; height: 200
    property bool dialogResizable: false
    Timer { interval: 0; running: true; onTriggered: windowContext.close() }
})");
    // Two runs: the second checks that the first run did not overwrite the rectangle.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QProcess probe;
        startProbe(probe, home.environment(QStringLiteral("offscreen")), fixed);
        EXPECT_EQ(finish(probe), 0);
        // A window with dialogResizable false never writes its rectangle back.
        EXPECT_EQ(home.stored(QStringLiteral("Dialog/mainWindowRect")).toRect(), stored);
    }

    // A resizable main window stores where it was when it closed.
    const QString resizable = home.writeView("Resizable", R"(
import QtQuick 2.15
Item {
    width: 320; height: 200
    Timer { interval: 0; running: true; onTriggered: { parent.width = 330; windowContext.close() } }
})");
    QProcess probe;
    startProbe(probe, home.environment(QStringLiteral("offscreen")), resizable);
    EXPECT_EQ(finish(probe), 0);
    // Position and height come from the stored rectangle and the width from the view's change:
    // (10, 20) and 400 are kept, 330 is new.
    EXPECT_EQ(home.stored(QStringLiteral("Dialog/mainWindowRect")).toRect(), QRect(10, 20, 330, 400));
}

void pressCloseShortcut(const QString& display, const QString& window)
{
    // --sync waits until the window has focus, so the key press that follows lands on it.
    x11(display, QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    x11(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
}

TEST(MvvmXvfb, CloseShortcutVettingSizeHintsAndExit)
{
    const QString missing =
        framory::test::missingTools({QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop"),
                                     QStringLiteral("xwininfo")});
    // Stops here with the names of any tools that are missing.
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    Xvfb server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ProbeHome home;
    // Every probe in this test draws through xcb on the Xvfb display.
    const QProcessEnvironment env = home.environment(QStringLiteral("xcb"), server.display());

    // A fixed-size view that refuses the first close.
    const QString refusing = home.writeView("Refusing", R"(
import QtQuick 2.15
Item {
    width: 300; height: 200
    property int asked: 0
    property string dialogTitle: "Refusing " + asked
    property bool dialogResizable: false
    function dialogCanClose() { asked += 1; return asked > 1 }
})");
    {
        QProcess probe;
        startProbe(probe, env, refusing);
        // The title "Refusing 0" shows that the view has not been asked yet.
        const QString window = windowNamed(server.display(), QStringLiteral("Refusing 0"));
        ASSERT_FALSE(window.isEmpty()) << "no window found (is xdotool installed?)";
        const QString hints = x11(server.display(), QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")});
        // A fixed-size window reports the same minimum and maximum size, both 300 by 200.
        EXPECT_TRUE(hints.contains(QStringLiteral("program specified minimum size: 300 by 200"))) << hints.toStdString();
        EXPECT_TRUE(hints.contains(QStringLiteral("program specified maximum size: 300 by 200"))) << hints.toStdString();

        // First press: dialogCanClose raises asked to 1 and returns false, so the close is
        // refused.
        pressCloseShortcut(server.display(), window);
        // The view was asked (its title says so) and the window stays.
        EXPECT_EQ(windowNamed(server.display(), QStringLiteral("Refusing 1")), window);
        EXPECT_TRUE(x11(server.display(), QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                        .contains(QStringLiteral("Map State: IsViewable")));

        // Second press: asked becomes 2 and dialogCanClose returns true, so the window closes and
        // the probe's event loop ends.
        pressCloseShortcut(server.display(), window);
        EXPECT_EQ(finish(probe), 0);
        // Fixed size: no rectangle is remembered.
        EXPECT_FALSE(home.stored(QStringLiteral("Dialog/mainWindowRect")).isValid());
    }

    const QString main = home.writeView("Main", R"(
import QtQuick 2.15
Item {
    width: 400; height: 300
    property string dialogTitle: "Probe Main"
    property int dialogMinWidth: 350
    property int dialogMinHeight: 250
})");
    QProcess probe;
    startProbe(probe, env, main);
    const QString window = windowNamed(server.display(), QStringLiteral("Probe Main"));
    ASSERT_FALSE(window.isEmpty());
    const QString hints = x11(server.display(), QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")});
    // The view's dialogMinWidth and dialogMinHeight become the minimum size that X11 sees.
    EXPECT_TRUE(hints.contains(QStringLiteral("program specified minimum size: 350 by 250"))) << hints.toStdString();
    pressCloseShortcut(server.display(), window);
    EXPECT_EQ(finish(probe), 0);
    // A resizable window stores its rectangle when it closes. The refusing run stored nothing
    // before, so the stored size is the view's own 400 by 300.
    EXPECT_EQ(home.stored(QStringLiteral("Dialog/mainWindowRect")).toRect().size(), QSize(400, 300));
}

} // namespace
} // namespace framory::test
