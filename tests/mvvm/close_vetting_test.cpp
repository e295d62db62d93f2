// Closing: the view's "dialogCanClose" in its three forms, the close
// shortcut, "dialogCloseRequested()", quitting the application through the
// main view, and the show, hide and window-state hooks.
#include "host_fixture.h"

#include "Mvvm/Qml/Dialog.h"

#include "Gui/OSX/MacDock.h"

#include <QGuiApplication>
#include <QPointer>
#include <QtTest/QTest>

namespace framory::test {
namespace {

using Mvvm::Qml::Dialog;

// One way the view answers the close question. The name becomes the test's suffix, member is QML
// inserted into the root item, and closes says whether close() should succeed.
struct VetCase {
    const char* name;
    const char* member; // how the view answers
    bool closes;
};

// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const VetCase& c, std::ostream* out)
{
    *out << c.name;
}

class MvvmCloseVetting : public HostTest, public testing::WithParamInterface<VetCase> {};

TEST_P(MvvmCloseVetting, AsksTheViewBeforeClosing)
{
    const VetCase& c = GetParam();
    // The member text replaces %1 inside the root Item.
    const QString view = writeView(QStringLiteral("Vetted"), QStringLiteral("import QtQuick 2.15\nItem { width: 100; height: 80\n%1\n}")
                                                                 .arg(QString::fromLatin1(c.member)));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    // A QPointer turns null when the window is deleted, which shows whether closing went through.
    QPointer<QQuickView> window = onlyView();
    ASSERT_TRUE(window);
    window->close();
    // A refused close leaves the window shown, while an accepted one hides it.
    EXPECT_EQ(window->isVisible(), !c.closes);
    // The close shortcut goes through the same question.
    if (window->isVisible()) {
        QTest::keyClick(window.data(), Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(window->isVisible());
    }
    // An accepted close deletes the window by deferred deletion, so it is gone only after the
    // posted deletions run.
    flushDeletions();
    EXPECT_EQ(window.isNull(), c.closes);
}

// A property holding a function agrees when the function returns a truthy value such as 1. A
// property that is not a function refuses even when it is true. With no member at all, the window
// closes.
INSTANTIATE_TEST_SUITE_P(
    Mvvm, MvvmCloseVetting,
    testing::Values(VetCase{"NoQuestion", "", true},
                    VetCase{"FunctionAgrees", "function dialogCanClose() { return true }", true},
                    VetCase{"FunctionRefuses", "function dialogCanClose() { return false }", false},
                    VetCase{"PropertyWithFunctionAgrees", "property var dialogCanClose: function() { return 1 }", true},
                    VetCase{"PropertyWithFunctionRefuses", "property var dialogCanClose: function() { return false }", false},
                    VetCase{"PropertyNotAFunctionRefuses", "property var dialogCanClose: true", false}),
    [](const testing::TestParamInfo<VetCase>& info) { return std::string(info.param.name); });

class MvvmClosing : public HostTest {};

TEST_F(MvvmClosing, ShortcutAndCloseRequestCloseTheWindow)
{
    // The view refuses the first question and agrees from the second on, so each path's question
    // can be counted.
    const QString view = writeView(QStringLiteral("Closing"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property int asked: 0
    signal dialogCloseRequested()
    function dialogCanClose() { asked += 1; return asked > 1 }
})"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QPointer<QQuickView> window = onlyView();
    ASSERT_TRUE(window);
    // Ctrl+W asks once and is refused.
    QTest::keyClick(window.data(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window->rootObject()->property("asked").toInt(), 1);
    EXPECT_TRUE(window->isVisible());
    // Emitting the signal from C++ makes the host ask again; the second answer agrees and the
    // window hides.
    QMetaObject::invokeMethod(window->rootObject(), "dialogCloseRequested");
    EXPECT_EQ(window->rootObject()->property("asked").toInt(), 2);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MvvmClosing, QuitApplicationAsksTheMainView)
{
    const QString view = writeView(QStringLiteral("Main"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property bool allow: false
    property int asked: 0
    function dialogCanClose() { asked += 1; return allow }
})"));
    Dialog host;
    // Only a main window takes part in the quit question.
    host.showDialog(view, Dialog::MainWindow);
    QPointer<QQuickView> window = onlyView();
    ASSERT_TRUE(window);
    QPointer<QQuickItem> root = window->rootObject();
    // The question shows and raises the main window first; offscreen windows cannot rise.
    expectWarning(QStringLiteral("does not support raise()"));

    // The view refuses, so the application is not asked to quit and the window stays.
    EXPECT_FALSE(quitRequestedBy([&] { host.quitApplication(); }));
    EXPECT_EQ(root->property("asked").toInt(), 1);
    EXPECT_TRUE(window->isVisible());
    // The root item still exists after the deferred deletions run, so the refused quit deleted
    // nothing.
    flushDeletions();
    ASSERT_TRUE(root);

    root->setProperty("allow", true);
    int asked = 0;
    // asked is read inside the action, because once the quit goes through the root item is
    // deleted.
    EXPECT_TRUE(quitRequestedBy([&] {
        host.quitApplication();
        asked = root->property("asked").toInt();
    }));
    // The second question is counted on top of the first.
    EXPECT_EQ(asked, 2);
    flushDeletions();
    // An accepted quit also deletes the main window's view.
    EXPECT_TRUE(root.isNull());
}

TEST_F(MvvmClosing, QuitApplicationWithoutMainWindowQuitsAtOnce)
{
    const QString view = writeView(QStringLiteral("Other"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 100; height: 80; function dialogCanClose() { return false } })"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    // With only a floating dialog open, the quit is requested even though that view refuses to
    // close.
    EXPECT_TRUE(quitRequestedBy([&] { host.quitApplication(); }));
}

TEST_F(MvvmClosing, HooksFollowShowStateChangesAndHide)
{
    // note copies the list, appends to it and assigns it back, so each hook sets the property
    // anew.
    const QString view = writeView(QStringLiteral("Hooks"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property var calls: []
    function note(name) { var list = calls; list.push(name); calls = list }
    function dialogShowed() { note("showed") }
    function dialogClosed() { note("closed") }
    function dialogMinimized() { note("minimized") }
    function dialogMaximized() { note("maximized") }
    function dialogRestored() { note("restored") }
})"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QPointer<QQuickView> window = onlyView();
    ASSERT_TRUE(window);
    QQuickItem* root = window->rootObject();
    const auto calls = [&] { return root->property("calls").toStringList(); };
    // Showing the window calls dialogShowed exactly once.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("showed")});

    // State changes reach the view through events, so each step waits until one more hook has been
    // noted.
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 2; }));
    window->showNormal();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 3; }));
    window->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 4; }));
    window->showNormal();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 5; }));
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("showed"), QStringLiteral("minimized"), QStringLiteral("restored"),
                                    QStringLiteral("maximized"), QStringLiteral("restored")}));

    // Normal to full screen and back is no minimise, maximise or restore.
    window->showFullScreen();
    ASSERT_TRUE(waitUntil([&] { return window->windowState() == Qt::WindowFullScreen; }));
    window->showNormal();
    ASSERT_TRUE(waitUntil([&] { return window->windowState() == Qt::WindowNoState; }));
    // Going to full screen and back left the list at five entries.
    EXPECT_EQ(calls().size(), 5);

    window->close();
    // Closing calls dialogClosed as the last hook.
    EXPECT_EQ(calls().last(), QStringLiteral("closed"));
}

TEST_F(MvvmClosing, FullScreenMemberIsFollowed)
{
    const QString view = writeView(QStringLiteral("Full"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 100; height: 80; property bool dialogFullScreen: false })"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    // Setting the member drives the window state in both directions. The test waits each time
    // because the state changes through events.
    window->rootObject()->setProperty("dialogFullScreen", true);
    EXPECT_TRUE(waitUntil([&] { return window->windowState() == Qt::WindowFullScreen; }));
    window->rootObject()->setProperty("dialogFullScreen", false);
    EXPECT_TRUE(waitUntil([&] { return window->windowState() == Qt::WindowNoState; }));
}

} // namespace
} // namespace framory::test

namespace framory::test {
namespace {

TEST_F(MvvmClosing, MainWindowStaysWhenTheApplicationOutlivesItsWindows)
{
    // SetUp turns this back on for the next test.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Mvvm::Qml::Dialog::setHideDockIcon(true);
    expectWarning(QStringLiteral("does not support raise()"));
    const QString view = writeView(QStringLiteral("Main"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 100; height: 80; function dialogCanClose() { return false } })"));
    Mvvm::Qml::Dialog host;
    host.showDialog(view, Mvvm::Qml::Dialog::MainWindow);
    QPointer<QQuickView> window = onlyView();
    ASSERT_TRUE(window);
    // Not quitting on the last window: a focused application closes without
    // asking; offscreen nothing has the focus, so the view is asked.
    window->close();
    // The refused question keeps the main window visible.
    EXPECT_TRUE(window->isVisible());

    // Hiding a main window keeps its view alive through deferred deletions, unlike a floating
    // window.
    window->hide();
    flushDeletions();
    ASSERT_TRUE(window);
    // With setHideDockIcon on, hiding marks the window as dock-hidden and hides the icon.
    EXPECT_TRUE(window->property("isDockHidden").toBool());
    EXPECT_FALSE(Gui::OSX::MacDock::isIconVisible());
    // showMainWindow shows the hidden main window again and brings back the icon.
    Mvvm::Qml::Dialog::showMainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->property("isDockHidden").toBool());
    EXPECT_TRUE(Gui::OSX::MacDock::isIconVisible());
}

} // namespace
} // namespace framory::test
