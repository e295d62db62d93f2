// Opening views: the context a view receives, the window flags and state it
// declares, modal results (also nested), floating windows, image providers
// from the view model, views that fail to load, and main-window placement.
#include "host_fixture.h"

#include "Mvvm/Qml/Dialog.h"

#include "HostState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace framory::test {
namespace {

using Mvvm::Qml::Dialog;

class MvvmShowDialog : public HostTest {};

TEST_F(MvvmShowDialog, ContextPropertiesReplaceEachOtherInOrder)
{
    // Shared properties first, then "windowContext", then "dataContext" (only
    // for a valid view model), then the shared components by name.
    Dialog::addContextProperty(QStringLiteral("windowContext"), QStringLiteral("shared"));
    // Shared values under names the host also sets show which later source replaces each one.
    Dialog::addContextProperty(QStringLiteral("dataContext"), QStringLiteral("shared"));
    Dialog::addContextProperty(QStringLiteral("theme"), QStringLiteral("shared"));
    Dialog::addContextProperty(QStringLiteral("plain"), 7);
    // A component context property named theme replaces the shared string of that name.
    Dialog::addQmlComponentContextProperty(
        QStringLiteral("theme"),
        writeView(QStringLiteral("Theme"), QStringLiteral("import QtQuick 2.15\nQtObject { property string tag: \"component\" }")));
    // Made after "theme", so it sees it.
    Dialog::addQmlComponentContextProperty(
        QStringLiteral("zLater"),
        writeView(QStringLiteral("Later"), QStringLiteral("import QtQuick 2.15\nQtObject { property string seen: theme.tag }")));
    // The root item copies each context value into a property the test can read.
    const QString view = writeView(QStringLiteral("Context"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property string windowIs: "" + windowContext
    property var data: dataContext
    property string themeTag: theme.tag
    property string later: zLater.seen
    property int plainValue: plain
})"));

    // One view model case. dataText is the expected name of dataContext; it is empty for a null
    // object, or "shared" when the shared string should remain.
    struct Case {
        const char* name;
        QVariant viewModel;
        QString dataText; // what "dataContext" is in the view
    };
    FakeViewModel model;
    // A null QObject pointer still replaces the shared dataContext, while an invalid QVariant
    // leaves the shared value in place.
    const Case cases[] = {
        {"valid view model", QVariant::fromValue<QObject*>(&model), QStringLiteral("fake model")},
        {"null object is still a value", QVariant::fromValue<QObject*>(nullptr), QString()},
        {"invalid variant keeps the shared value", QVariant(), QStringLiteral("shared")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and window for each case. The window is deleted at the end, so onlyView
        // finds exactly one again.
        Dialog host;
        // A floating dialog returns the view's dialogResult; this view has none, so the answer is
        // 0.
        ASSERT_EQ(host.showDialog(view, c.viewModel, Dialog::FloatingDialog), 0);
        QQuickView* window = onlyView();
        ASSERT_TRUE(window);
        QQuickItem* root = window->rootObject();
        // windowContext is the window itself, whose string form starts with its class name.
        EXPECT_TRUE(root->property("windowIs").toString().startsWith(QLatin1String("QQuickView")));
        const QVariant data = root->property("data");
        // The expected text picks the check: the shared string, a null object, or the model's
        // name.
        if (c.dataText == QLatin1String("shared"))
            EXPECT_EQ(data.toString(), c.dataText);
        else if (c.dataText.isEmpty())
            EXPECT_EQ(data.value<QObject*>(), nullptr);
        else
            EXPECT_EQ(data.value<QObject*>()->property("name").toString(), c.dataText);
        EXPECT_EQ(root->property("themeTag").toString(), QStringLiteral("component"));
        // zLater reads theme.tag, so it saw the component rather than the shared string.
        EXPECT_EQ(root->property("later").toString(), QStringLiteral("component"));
        EXPECT_EQ(root->property("plainValue").toInt(), 7);
        delete window;
    }
    // The null provider property was skipped (logged), the real one not.
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(MvvmShowDialog, ImageAddressesReachTheViewModelsProvider)
{
    FakeViewModel model;
    // The URL's host, photoProvider, names the view model property whose provider serves it, and
    // the part after the slash is the id.
    const QString view = writeView(QStringLiteral("Photo"), QStringLiteral(R"(
import QtQuick 2.15
Image { source: "image://photoProvider/0b9f-id" })"));
    Dialog host;
    host.showDialog(view, &model, Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->rootObject()->property("status").toInt() == 1; })); // Image.Ready
    // Exactly one request arrived, with the id passed through unchanged.
    EXPECT_EQ(model.provider.ids, QStringList{QStringLiteral("0b9f-id")});
    // The image takes its size from the 4 x 4 pixmap the provider reported.
    EXPECT_EQ(window->rootObject()->property("sourceSize").toSize(), QSize(4, 4));
    // The engine deletes only its proxy; the model's provider lives on.
    delete window;
    // The model's provider can still be read after the window and its engine are gone.
    EXPECT_EQ(model.provider.ids.size(), 1);
}

// One flag case. members is QML added to the root item; every bit of present must be set and every
// bit of absent clear; state is awaited; fixedSize expects both bounds to equal the 200 x 120
// root.
struct FlagCase {
    const char* name;
    const char* members;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
    Qt::WindowState state;
    bool fixedSize;
};

void PrintTo(const FlagCase& c, std::ostream* out)
{
    *out << c.name;
}

class MvvmWindowFlags : public HostTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(MvvmWindowFlags, FollowTheRootItemMembers)
{
    const FlagCase& c = GetParam();
    const QString view = writeView(QStringLiteral("Flags"), QStringLiteral("import QtQuick 2.15\nItem { width: 200; height: 120\n%1\n}")
                                                                .arg(QString::fromLatin1(c.members)));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    const Qt::WindowFlags flags = window->flags();
    // Masking checks just the listed bits, and the whole mask is printed in hex on failure.
    EXPECT_EQ(flags & c.present, c.present) << std::hex << flags;
    EXPECT_EQ(flags & c.absent, Qt::WindowFlags()) << std::hex << flags;
    // The context help button is absent in every case.
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // The state is set through events, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return window->windowState() == c.state; })) << window->windowState();
    if (c.fixedSize) {
        EXPECT_EQ(window->minimumSize(), QSize(200, 120));
        EXPECT_EQ(window->maximumSize(), QSize(200, 120));
    } else {
        // Resizable windows keep a range, so their two bounds differ.
        EXPECT_NE(window->minimumSize(), window->maximumSize());
    }
}

// Every title bar button that the Plain case expects when the view declares no members.
const Qt::WindowFlags allButtons = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                                   Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint;

// ToolIsCaseSensitive checks Qt::Tool without its Window bit, which any top-level window carries,
// so only the tool-specific bits must be absent. FixedSize drops the full-screen button unless
// dialogFullScreenButton brings it back.
INSTANTIATE_TEST_SUITE_P(
    Mvvm, MvvmWindowFlags,
    testing::Values(
        FlagCase{"Plain", "", allButtons, Qt::MSWindowsFixedSizeDialogHint, Qt::WindowNoState, false},
        FlagCase{"Tool", "property string dialogWindowFlags: \"Qt::Tool | Qt::WindowStaysOnTopHint\"",
                 allButtons | Qt::Tool, {}, Qt::WindowNoState, false},
        FlagCase{"ToolIsCaseSensitive", "property string dialogWindowFlags: \"qt::tool\"", allButtons,
                 Qt::WindowFlags(Qt::Tool & ~Qt::Window), Qt::WindowNoState, false},
        FlagCase{"Resizable", "property bool dialogResizable: true", allButtons, Qt::MSWindowsFixedSizeDialogHint,
                 Qt::WindowNoState, false},
        FlagCase{"FixedSize", "property bool dialogResizable: false",
                 Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint, Qt::WindowFullscreenButtonHint,
                 Qt::WindowNoState, true},
        FlagCase{"FixedSizeWithFullScreenButton",
                 "property bool dialogResizable: false\nproperty bool dialogFullScreenButton: true",
                 Qt::MSWindowsFixedSizeDialogHint | Qt::WindowFullscreenButtonHint, {}, Qt::WindowNoState, true},
        FlagCase{"AllButtonsTrue",
                 "property bool dialogMinimizeButton: true\nproperty bool dialogMaximizeButton: true\n"
                 "property bool dialogCloseButton: true\nproperty bool dialogFullScreenButton: true",
                 allButtons, {}, Qt::WindowNoState, false},
        FlagCase{"NoMinimize", "property bool dialogMinimizeButton: false", Qt::WindowMaximizeButtonHint,
                 Qt::WindowMinimizeButtonHint, Qt::WindowNoState, false},
        FlagCase{"NoMaximize", "property bool dialogMaximizeButton: false", Qt::WindowMinimizeButtonHint,
                 Qt::WindowMaximizeButtonHint, Qt::WindowNoState, false},
        FlagCase{"NoClose", "property bool dialogCloseButton: false", Qt::WindowMinimizeButtonHint,
                 Qt::WindowCloseButtonHint, Qt::WindowNoState, false},
        FlagCase{"NoFullScreenButton", "property bool dialogFullScreenButton: false", Qt::WindowCloseButtonHint,
                 Qt::WindowFullscreenButtonHint, Qt::WindowNoState, false},
        FlagCase{"FullScreen", "property bool dialogFullScreen: true", allButtons, {}, Qt::WindowFullScreen, false}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(MvvmShowDialog, WindowMembersSetTitleIconAndBounds)
{
    const QString view = writeView(QStringLiteral("Members"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 300; height: 200
    property string dialogTitle: "Render"
    property string dialogFilePath: "/tmp/show.mp4"
    property int dialogMinWidth: 250
    property int dialogMinHeight: 150
    property int dialogMaxWidth: 900
    property int dialogMaxHeight: 700
})"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    // Title and file path come straight from the members, and the min and max members set the
    // bounds.
    EXPECT_EQ(window->title(), QStringLiteral("Render"));
    EXPECT_EQ(window->filePath(), QStringLiteral("/tmp/show.mp4"));
    EXPECT_EQ(window->minimumSize(), QSize(250, 150));
    EXPECT_EQ(window->maximumSize(), QSize(900, 700));
    // Later title changes are followed.
    window->rootObject()->setProperty("dialogTitle", QStringLiteral("Render 2"));
    EXPECT_EQ(window->title(), QStringLiteral("Render 2"));
    // The window follows the root item's size.
    window->rootObject()->setProperty("width", 320);
    EXPECT_EQ(window->width(), 320);
}

// For a fixed-size view, a new root size becomes the window's size and both of its bounds.
TEST_F(MvvmShowDialog, FixedSizeWindowFollowsTheRootItemsSize)
{
    const QString view = writeView(QStringLiteral("Fixed"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 300; height: 200; property bool dialogResizable: false })"));
    // Offscreen windows take no size hints once shown.
    expectWarning(QStringLiteral("does not support propagateSizeHints()"));
    Dialog host;
    host.showDialog(view, Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    window->rootObject()->setProperty("width", 340);
    window->rootObject()->setProperty("height", 230);
    // 340 x 230 everywhere shows the bounds moved with the size rather than staying at 300 x 200.
    EXPECT_EQ(window->size(), QSize(340, 230));
    EXPECT_EQ(window->minimumSize(), QSize(340, 230));
    EXPECT_EQ(window->maximumSize(), QSize(340, 230));
}

// The zero-interval timer fires once the view runs inside showDialog's nested loop, so the result
// is set before the window hides.
TEST_F(MvvmShowDialog, ModalReturnsTheResultAfterTheViewHidItself)
{
    const QString view = writeView(QStringLiteral("Modal"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property int dialogResult: 0
    Timer { interval: 0; running: true; onTriggered: { dialogResult = 7; windowContext.hide() } }
})"));
    Dialog host;
    // The call returns only after the hide, with the result 7.
    EXPECT_EQ(host.showDialog(view, QVariant(), Dialog::ApplicationModalDialog), 7);
    // The window hid inside the nested loop; the caller's loop deletes it.
    ASSERT_EQ(views().size(), 1);
    EXPECT_FALSE(views().first()->isVisible());
    // The type is kept on the window as the dialogType property, together with application
    // modality.
    EXPECT_EQ(views().first()->property("dialogType").toInt(), Dialog::ApplicationModalDialog);
    EXPECT_EQ(views().first()->modality(), Qt::ApplicationModal);
    flushDeletions();
    EXPECT_TRUE(views().isEmpty());
}

TEST_F(MvvmShowDialog, ModalOpenedFromAModalNests)
{
    // The inner view reports 41 and closes itself.
    const QString inner = writeView(QStringLiteral("Inner"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 100; height: 80
    property int dialogResult: 41
    Timer { interval: 0; running: true; onTriggered: windowContext.close() }
})"));
    // The outer view reaches the inner view's URL through this shared context property.
    Dialog::addContextProperty(QStringLiteral("innerView"), inner);
    const QString outer = writeView(QStringLiteral("Outer"), QStringLiteral(R"(
import QtQuick 2.15
import orvane.mvvm 1.0 as Mvvm
Item {
    width: 100; height: 80
    property int dialogResult: 0
    Mvvm.Dialog { id: host }
    Timer {
        interval: 0; running: true
        onTriggered: {
            var inner = host.showDialog(innerView, null, Mvvm.Dialog.WindowModalDialog, windowContext)
            dialogResult = inner + 1
            windowContext.close()
        }
    }
})"));
    Dialog host;
    // 41 from the inner window-modal dialog, plus one added by the outer view.
    EXPECT_EQ(host.showDialog(outer), 42);
    flushDeletions();
    // Both windows are gone once deferred deletions run.
    EXPECT_TRUE(views().isEmpty());
}

TEST_F(MvvmShowDialog, FloatingWindowHasNoTypeAndGoesWhenHidden)
{
    const QString view = writeView(QStringLiteral("Floating"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 100; height: 80; property int dialogResult: 5 })"));
    Dialog host;
    // A floating dialog returns at once, with dialogResult's initial value of 5.
    EXPECT_EQ(host.showDialog(view, Dialog::FloatingDialog), 5);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    // Only modal and main windows carry dialogType.
    EXPECT_FALSE(window->property("dialogType").isValid());
    EXPECT_EQ(window->modality(), Qt::NonModal);
    EXPECT_TRUE(window->isVisible());
    // showMainWindow looks for main windows only.
    window->hide();
    Dialog::showMainWindow();
    EXPECT_FALSE(window->isVisible());
    // The hidden floating window is deleted once deferred deletions run.
    flushDeletions();
    EXPECT_TRUE(views().isEmpty());
}

// Each failure returns -1 and opens no window, and the same host still opens a good view
// afterwards.
TEST_F(MvvmShowDialog, ViewThatFailsToLoadGivesMinusOneAndTheHostGoesOn)
{
    // Warnings for the syntax error and for the root that is not an item.
    expectWarning(QStringLiteral("Broken.qml"));
    expectWarning(QStringLiteral("derive from QQuickItem"));
    const struct {
        const char* name;
        QString url;
    } cases[] = {
        {"syntax error", writeView(QStringLiteral("Broken"), QStringLiteral("import QtQuick 2.15\nItem { width: }"))},
        {"missing file", QUrl::fromLocalFile(QString::fromStdString(dir_.file("Missing.qml"))).toString()},
        {"root is not an item", writeView(QStringLiteral("NotItem"), QStringLiteral("import QtQuick 2.15\nQtObject {}"))},
    };
    // Registered after the cases are built but before any is shown, which is when the warning
    // appears.
    expectWarning(QStringLiteral("Missing.qml"));
    Dialog host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host.showDialog(c.url, QVariant(), Dialog::ApplicationModalDialog), -1);
        EXPECT_TRUE(views().isEmpty());
    }
    const QString fine = writeView(QStringLiteral("Fine"), QStringLiteral("import QtQuick 2.15\nItem { width: 10; height: 10 }"));
    // The host still opens views after the failures.
    EXPECT_EQ(host.showDialog(fine, Dialog::FloatingDialog), 0);
    EXPECT_EQ(views().size(), 1);
}

// One placement case. stored is written to settings unless it is null, minWidth becomes
// dialogMinWidth, and centred says whether the stored rectangle is expected to be ignored.
struct PlacementCase {
    const char* name;
    QRect stored;     // null: nothing stored
    int minWidth;
    bool centred;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class MvvmMainWindowPlacement : public HostTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(MvvmMainWindowPlacement, UsesTheStoredRectangleUnlessItIsTooSmall)
{
    const PlacementCase& c = GetParam();
    // QSettings here writes into the temporary folder set in SetUp, under the key that decides the
    // main window's geometry.
    if (!c.stored.isNull())
        QSettings().setValue(QStringLiteral("Dialog/mainWindowRect"), c.stored);
    const QString view = writeView(QStringLiteral("Main"), QStringLiteral(R"(
import QtQuick 2.15
Item { width: 960; height: 540; property int dialogMinWidth: %1 })")
                                                              .arg(c.minWidth));
    Dialog host;
    host.showDialog(view, Dialog::MainWindow);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->property("dialogType").toInt(), Dialog::MainWindow);
    if (c.centred) {
        // QRect(0, 0, 960, 540).center() is (479, 269). On a 1920 x 1080 screen at the origin,
        // whose centre is (959, 539), the window is expected at (480, 270).
        const QPoint expected = QGuiApplication::primaryScreen()->geometry().center() - QRect(0, 0, 960, 540).center();
        // A platform may take the first position as the frame's.
        const QMargins frame = window->frameMargins();
        // The allowed difference is the frame's left margin plus its top margin.
        EXPECT_LE((window->position() - expected).manhattanLength(), frame.left() + frame.top())
            << window->x() << "," << window->y();
        EXPECT_EQ(window->size(), QSize(960, 540));
    } else {
        // A stored rectangle that is wide enough becomes the window's exact geometry.
        EXPECT_EQ(window->geometry(), c.stored);
    }
}

// An 800-wide stored rectangle is too small for a minimum of 950, so the window is centred at its
// QML size. Against a minimum of 700, the stored rectangle is kept.
INSTANTIATE_TEST_SUITE_P(
    Mvvm, MvvmMainWindowPlacement,
    testing::Values(PlacementCase{"NothingStored", QRect(), 100, true},
                    PlacementCase{"StoredBelowMinimumWidth", QRect(10, 20, 800, 500), 950, true},
                    PlacementCase{"StoredWideEnough", QRect(10, 20, 800, 500), 700, false}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace framory::test
