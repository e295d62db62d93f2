// The helper types of "orvane.gui": slider mappings, the cursor stack, the
// tool-tip area, and the Linux stand-ins of the dock, scroller and badge.
#include "Gui/OSX/MacDock.h"
#include "Gui/OSX/MacScrollStyle.h"
#include "Gui/Qml/GlobalCursorShape.h"
#include "Gui/Qml/OSXExtras.h"
#include "Gui/Qml/RangeFunction.h"
#include "Gui/Qml/TooltipArea.h"
#include "signal_log.h"
#include "support/qt/qt_print.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QPalette>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using framory::test::SignalLog;

// The expected values fit a line from a at 0 to b at 100. With a = 10 and b = 20, 50 maps to 15.
// With a = 0, 50 maps to 10.
TEST(GuiRangeFunction, LinearMapsBothWaysAndIgnoresEqualValues)
{
    Gui::Qml::LinearFunc linear(10, 20);
    EXPECT_DOUBLE_EQ(linear.map(50), 15);
    EXPECT_DOUBLE_EQ(linear.reverse(15), 50);
    QSignalSpy aChanged(&linear, &Gui::Qml::LinearFunc::aChanged);
    linear.setA(10);
    // 10 + 1e-17 rounds to exactly 10 as a double, so both calls repeat the current value and
    // aChanged stays silent.
    linear.setA(10 + 1e-17);
    EXPECT_EQ(aChanged.count(), 0);
    linear.setA(0);
    EXPECT_EQ(aChanged.count(), 1);
    EXPECT_DOUBLE_EQ(linear.map(50), 10);
}

TEST(GuiRangeFunction, SlowGrowthHyperbolePassesThroughBothEndsAndInverts)
{
    // With arguments 1, 100 and 1, the curve runs from 1 at 0 to 100 at 100. It is still near 1.96
    // at 50, and reverse undoes map to 1e-9 across the range.
    Gui::Qml::SlowGrowthHyperbole curve(1, 100, 1);
    EXPECT_NEAR(curve.m(), 100.9902, 1e-4);
    EXPECT_NEAR(curve.n(), 0.0197, 1e-4);
    EXPECT_NEAR(curve.map(0), 1, 1e-9);
    EXPECT_NEAR(curve.map(100), 100, 1e-9);
    EXPECT_NEAR(curve.map(50), 1.96, 0.005);
    for (double x : {0.0, 10.0, 33.3, 50.0, 90.0, 99.0, 100.0})
        EXPECT_NEAR(curve.reverse(curve.map(x)), x, 1e-9) << x;

    // The curvature moves the middle; m and n follow every accepted change.
    struct Case {
        double c, atFifty;
    };
    // A smaller c lifts the middle (0.1 gives about 8.67 at 50), and a larger one flattens it (10
    // gives about 1.10). The end stays at 100 because m and n are recomputed.
    for (const Case& c : {Case{0.1, 8.67}, Case{10, 1.10}}) {
        curve.setC(c.c);
        EXPECT_NEAR(curve.map(50), c.atFifty, 0.01) << c.c;
        EXPECT_NEAR(curve.map(100), 100, 1e-9) << c.c;
    }

    // A default curve has a = b = 0, and m is NaN. After setA(1) and setB(100), bChanged fires
    // once, and m matches the (1, 100, 1) curve above.
    Gui::Qml::SlowGrowthHyperbole fresh;
    EXPECT_TRUE(std::isnan(fresh.m())) << "a = b = 0 has no curve";
    QSignalSpy bChanged(&fresh, &Gui::Qml::SlowGrowthHyperbole::bChanged);
    fresh.setA(1);
    fresh.setB(100);
    EXPECT_EQ(bChanged.count(), 1);
    EXPECT_NEAR(fresh.m(), 100.9902, 1e-4);
}

TEST(GuiGlobalCursorShape, OverrideCursorsStack)
{
    Gui::Qml::GlobalCursorShape cursor;
    // Restoring with nothing pushed leaves the application without an override cursor.
    cursor.restoreCursorShape();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Each set pushes a shape and each restore removes only the latest one, so the earlier shape
    // shows again before the stack empties.
    cursor.setGlobalCursorShape(Qt::PointingHandCursor);
    cursor.setGlobalCursorShape(Qt::SizeHorCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    cursor.restoreCursorShape();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    cursor.restoreCursorShape();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The hover event goes straight to the item, at (5, 5) with an old position of (-1, -1), so no
// window or real mouse is needed.
void hover(QQuickItem& item, QEvent::Type type)
{
    QHoverEvent event(type, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(&item, &event);
}

TEST(GuiTooltipArea, ShowsItsTextOnlyAfterASecondOfHover)
{
    Gui::Qml::TooltipArea area;
    area.setText(QStringLiteral("Pan and zoom"));
    QSignalSpy containsMouse(&area, &Gui::Qml::TooltipArea::containsMouseChanged);
    // The first QTimer child of the area is taken as the hover delay.
    auto* delay = area.findChild<QTimer*>();
    ASSERT_NE(delay, nullptr);

    // Leaving within the second cancels the tool tip.
    hover(area, QEvent::HoverEnter);
    EXPECT_TRUE(area.containsMouse());
    EXPECT_TRUE(delay->isActive());
    EXPECT_EQ(delay->interval(), 1000);
    // Leaving before the 1000 ms interval stops the timer, so no tool tip appears.
    hover(area, QEvent::HoverLeave);
    EXPECT_FALSE(area.containsMouse());
    EXPECT_FALSE(delay->isActive());
    EXPECT_FALSE(QToolTip::isVisible());

    hover(area, QEvent::HoverEnter);
    // The loop processes events for up to 20 s until the tool tip shows, which should happen about
    // a second after the second enter.
    const QDeadlineTimer deadline(20000);
    while (!QToolTip::isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Pan and zoom");
    EXPECT_FALSE(delay->isActive()) << "one tool tip per hover";
    // The three changes are enter, leave and enter again. The area still contains the mouse
    // because no leave followed.
    EXPECT_EQ(containsMouse.count(), 3);
    QToolTip::hideText();
}

TEST(GuiMacDock, IconFlagAndDarkPalette)
{
    Gui::OSX::MacDock::hideIcon();
    EXPECT_FALSE(Gui::OSX::MacDock::isIconVisible());
    Gui::OSX::MacDock::showIcon();
    EXPECT_TRUE(Gui::OSX::MacDock::isIconVisible());

    // instance() returns the same object on each call, and that object is parented to the
    // application.
    Gui::OSX::MacDock* dock = Gui::OSX::MacDock::instance();
    EXPECT_EQ(dock, Gui::OSX::MacDock::instance());
    EXPECT_EQ(dock->parent(), QCoreApplication::instance());
    QSignalSpy colorChanged(dock, &Gui::OSX::MacDock::dockColorChanged);
    const QPalette original = QApplication::palette();

    struct Case {
        QColor window;
        bool dark;
    };
    // The cases put the boundary between grey 127, which counts as dark, and grey 128, which
    // counts as light.
    for (const Case& c : {Case{QColor(30, 30, 30), true}, Case{QColor(236, 236, 236), false},
                          Case{QColor(127, 127, 127), true}, Case{QColor(128, 128, 128), false}}) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, c.window);
        QApplication::setPalette(palette);
        EXPECT_EQ(Gui::OSX::MacDock::isDockBlack(), c.dark) << c.window.name().toStdString();
    }
    // Each of the four palette changes is expected to emit dockColorChanged at least once.
    EXPECT_GE(colorChanged.count(), 4);
    QApplication::setPalette(original);
    // The dock is deleted by hand, and the next instance() call must build a new one.
    delete dock;
    EXPECT_NE(Gui::OSX::MacDock::instance(), nullptr) << "made again after the previous one is gone";
}

TEST(GuiMacScrollStyle, BasicUntilTheSystemChangesAndOnlyRealChangesSignal)
{
    Gui::OSX::MacScrollStyle style;
    EXPECT_EQ(style.style(), Gui::OSX::MacScrollStyle::Basic);
    QSignalSpy changed(&style, &Gui::OSX::MacScrollStyle::styleChanged);

    // setSystemStyleForTesting is static. It changes every existing style object and also the
    // starting value of any object built later.
    Gui::OSX::MacScrollStyle::setSystemStyleForTesting(Gui::OSX::MacScrollStyle::Invisible);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(style.property("style").toInt(), Gui::OSX::MacScrollStyle::Invisible);
    {
        Gui::OSX::MacScrollStyle later;
        EXPECT_EQ(later.style(), Gui::OSX::MacScrollStyle::Invisible);
    }
    // Setting the same system style again does not emit; only the switch back to Basic does.
    Gui::OSX::MacScrollStyle::setSystemStyleForTesting(Gui::OSX::MacScrollStyle::Invisible);
    EXPECT_EQ(changed.count(), 1);
    Gui::OSX::MacScrollStyle::setSystemStyleForTesting(Gui::OSX::MacScrollStyle::Basic);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(style.style(), Gui::OSX::MacScrollStyle::Basic);
}

TEST(GuiMacExtras, BadgeTextIsSharedAndEmptyRemovesIt)
{
    // Two separate Extras objects share one badge text. Clearing it through one object reads back
    // as an empty string through the other.
    Gui::Qml::OSX::Extras first;
    Gui::Qml::OSX::Extras second;
    first.setBadgeLabelText(QStringLiteral("42%"));
    EXPECT_EQ(second.badgeLabelText(), "42%");
    second.setBadgeLabelText(QString());
    EXPECT_EQ(first.badgeLabelText(), "");
}

} // namespace
