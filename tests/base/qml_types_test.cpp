/*
 * Unit tests for two QML helper types used without an engine. Screen follows a QWindow, emitting
 * windowChanged only when the window really changes. It emits devicePixelRatioChanged on each
 * window change and on a geometry change of the window's screen, and falls back to the
 * application's ratio when it has no window. A destroyed window reads as null, and setting null
 * afterwards is no change. SignalReturnValue keeps the last value set per key until reset() clears
 * all of them.
 */
#include "Base/Qml/Screen.h"
#include "Base/Qml/SignalReturnValue.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using Base::Qml::Screen;

TEST(QtBaseScreen, FollowsTheWindowAndAnnouncesEveryChange)
{
    Screen screen;
    QSignalSpy windowChanged(&screen, &Screen::windowChanged);
    QSignalSpy ratioChanged(&screen, &Screen::devicePixelRatioChanged);
    // With no window yet, the ratio comes from the application.
    EXPECT_DOUBLE_EQ(screen.devicePixelRatio(), qGuiApp->devicePixelRatio());

    QWindow window;
    screen.setWindow(&window);
    screen.setWindow(&window);
    EXPECT_EQ(windowChanged.size(), 1) << "the same window twice is one change";
    EXPECT_EQ(ratioChanged.size(), 1);
    ASSERT_NE(window.screen(), nullptr);
    EXPECT_DOUBLE_EQ(screen.devicePixelRatio(), window.screen()->devicePixelRatio());

    // Emitting the screen's geometryChanged by hand stands in for a real screen change. The ratio
    // signal fires even though the value stays the same.
    emit window.screen()->geometryChanged(QRect(0, 0, 10, 10));
    EXPECT_EQ(ratioChanged.size(), 2) << "geometry of the tracked screen";

    screen.setWindow(nullptr);
    EXPECT_EQ(windowChanged.size(), 2);
    // Dropping the window is a change of window and of ratio, which falls back to the
    // application's value.
    EXPECT_EQ(ratioChanged.size(), 3);
    EXPECT_DOUBLE_EQ(screen.devicePixelRatio(), qGuiApp->devicePixelRatio());
}

TEST(QtBaseScreen, DestroyedWindowReadsNull)
{
    Screen screen;
    auto window = std::make_unique<QWindow>();
    screen.setWindow(window.get());
    window.reset();
    // Screen notices the deletion on its own, so window() reads null without any setter call.
    EXPECT_EQ(screen.window(), nullptr);
    QSignalSpy windowChanged(&screen, &Screen::windowChanged);
    screen.setWindow(nullptr);
    EXPECT_EQ(windowChanged.size(), 0) << "a destroyed window counts as null";
}

TEST(QtBaseSignalReturnValue, StoresValuesUntilReset)
{
    Base::Qml::SignalReturnValue values;
    EXPECT_FALSE(values.get("answer").isValid());
    values.set("answer", 5);
    values.set("answer", 6);
    // A second set() on the same key replaces the first value.
    EXPECT_EQ(values.get("answer"), QVariant(6));
    values.reset();
    EXPECT_FALSE(values.get("answer").isValid());
}
