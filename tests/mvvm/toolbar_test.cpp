// The window toolbar built from a view's "dialogToolBar" items, through the
// recording toolbar of Linux.
#include "host_fixture.h"

#include "Mvvm/Qml/Dialog.h"
#include "Mvvm/Qml/DialogCallbacks.h"
#include "Mvvm/Qml/Linux/RecordingToolBar.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QScreen>

namespace framory::test {
namespace {

using Mvvm::Qml::Dialog;
using Mvvm::Qml::DialogCallbacks;
using Mvvm::Qml::Linux::RecordingToolBar;
using Item = RecordingToolBar::Item;

class MvvmToolBar : public HostTest {
protected:
    // Writes an 8 by 8 blue PNG first, so the action's icon loads and is not null. Then it writes
    // a view with five toolbar items: "|", "-", one without text, a disabled "&Open..." with a
    // tooltip and an icon, and a hidden "Plain".
    QString toolBarView()
    {
        const std::string icon = dir_.file("open.png");
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.save(QString::fromStdString(icon));
        return writeView(QStringLiteral("ToolBar"), QStringLiteral(R"(
import QtQuick 2.15
Item {
    width: 200; height: 100
    property int opened: 0
    property list<Item> dialogToolBar: [
        Item { property string text: "|" },
        Item { property string text: "-" },
        Item { },
        Item {
            property string text: "&Open..."
            property string tooltip: "Open a slideshow"
            property string iconSource: "%1"
            enabled: false
            function trigger() { opened += 1 }
        },
        Item { property string text: "Plain"; visible: false }
    ]
})")
                                                             .arg(QString::fromStdString(icon)));
    }

    // Returns null when the window has no DialogCallbacks child, or when that child's toolbar is
    // not a RecordingToolBar.
    static RecordingToolBar* toolBarOf(QQuickView* window)
    {
        auto* callbacks = window->findChild<DialogCallbacks*>();
        return callbacks ? qobject_cast<RecordingToolBar*>(callbacks->toolBar()) : nullptr;
    }
};

TEST_F(MvvmToolBar, ItemsBecomeSpacesAndActions)
{
    Dialog host;
    host.showDialog(toolBarView(), Dialog::MainWindow);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    RecordingToolBar* toolBar = toolBarOf(window);
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(toolBar->window(), window);
    EXPECT_EQ(toolBar->iconSize(), RecordingToolBar::IconSizeDefault);

    const QVector<Item>& items = toolBar->items();
    // Of the view's five items, the one without text is dropped, which leaves four.
    ASSERT_EQ(items.size(), 4); // the item without text is skipped
    EXPECT_EQ(items[0].kind, Item::FixedSpace);
    EXPECT_EQ(items[1].kind, Item::FlexibleSpace);
    EXPECT_EQ(items[2].kind, Item::Action);
    // The mnemonic ampersand and the trailing dots of "&Open..." are dropped.
    EXPECT_EQ(items[2].text, QStringLiteral("Open"));
    EXPECT_EQ(items[2].toolTip, QStringLiteral("Open a slideshow"));
    EXPECT_FALSE(items[2].icon.isNull());
    EXPECT_FALSE(items[2].enabled);
    EXPECT_TRUE(items[2].visible);
    EXPECT_EQ(items[3].text, QStringLiteral("Plain"));
    EXPECT_FALSE(items[3].visible);

    // A click on the toolbar item triggers the view's item.
    ASSERT_TRUE(items[2].action);
    // The action mirrors the item's enabled: false, and a disabled QAction ignores trigger, so the
    // test enables it first.
    items[2].action->setEnabled(true);
    items[2].action->trigger();
    // The view's trigger() raised opened from 0 to 1.
    EXPECT_EQ(window->rootObject()->property("opened").toInt(), 1);
}

TEST_F(MvvmToolBar, ScreenGeometryChangeRebuildsIt)
{
    Dialog host;
    host.showDialog(toolBarView(), Dialog::MainWindow);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    QPointer<RecordingToolBar> before = toolBarOf(window);
    ASSERT_TRUE(before);
    // The screen's signal is emitted directly with its current geometry, and the host answers by
    // building a new toolbar.
    emit window->screen()->geometryChanged(window->screen()->geometry());
    RecordingToolBar* after = toolBarOf(window);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before.data());
    EXPECT_EQ(after->items().size(), 4);
    EXPECT_EQ(after->window(), window);
    ASSERT_TRUE(before);
    // The old toolbar is detached from the window at once but deleted only later, through deferred
    // deletion.
    EXPECT_EQ(before->window(), nullptr);
    flushDeletions();
    // The QPointer turns null once the deferred deletion has run.
    EXPECT_TRUE(before.isNull());
}

TEST_F(MvvmToolBar, FloatingWindowsGetNone)
{
    Dialog host;
    host.showDialog(toolBarView(), Dialog::FloatingDialog);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    // A floating dialog is built without any toolbar, even from a view that lists toolbar items.
    EXPECT_EQ(toolBarOf(window), nullptr);
}

TEST_F(MvvmToolBar, ClosingAMainWindowDetachesItsToolBar)
{
    Dialog host;
    host.showDialog(toolBarView(), Dialog::MainWindow);
    QQuickView* window = onlyView();
    ASSERT_TRUE(window);
    QPointer<RecordingToolBar> toolBar = toolBarOf(window);
    ASSERT_TRUE(toolBar);
    // Closing detaches the toolbar from the window before the toolbar itself is deleted.
    window->close();
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(toolBar->window(), nullptr);
    flushDeletions();
    EXPECT_TRUE(toolBar.isNull());
}

} // namespace
} // namespace framory::test
