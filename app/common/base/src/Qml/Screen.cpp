// Base::Qml::Screen
#include "Base/Qml/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace Base::Qml {

Screen::Screen(QObject* parent) : QObject(parent) {}

Screen::~Screen() = default;

QWindow* Screen::window() const
{
    return window_.data();
}

// The old window's screenChanged connection is dropped before the new one is made, so only the
// current window drives updates. The screen is then looked up again and a ratio change is emitted.
void Screen::setWindow(QWindow* window)
{
    if (window == window_.data())
        return;
    if (window_)
        disconnect(window_, &QWindow::screenChanged, this, &Screen::resetScreen);
    window_ = window;
    if (window_)
        connect(window_, &QWindow::screenChanged, this, &Screen::resetScreen);
    emit windowChanged();
    resetScreen();
}

// Falls back from the window's screen to the application's ratio, and to 1.0 when the application
// is not a QGuiApplication.
double Screen::devicePixelRatio() const
{
    if (screen_)
        return screen_->devicePixelRatio();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return qGuiApp->devicePixelRatio();
    return 1.0;
}

// The left screen's geometry signals are disconnected before switching, so it stops reaching
// updateProperties. A change is emitted even when the screen stays the same.
void Screen::resetScreen()
{
    if (screen_) {
        disconnect(screen_, &QScreen::geometryChanged, this, &Screen::updateProperties);
        disconnect(screen_, &QScreen::virtualGeometryChanged, this, &Screen::updateProperties);
    }
    screen_ = nullptr;
    if (window_ && window_->screen()) {
        screen_ = window_->screen();
        connect(screen_, &QScreen::geometryChanged, this, &Screen::updateProperties);
        connect(screen_, &QScreen::virtualGeometryChanged, this, &Screen::updateProperties);
    }
    emit devicePixelRatioChanged();
}

// Any change of geometry is treated as a possible change of ratio.
void Screen::updateProperties()
{
    emit devicePixelRatioChanged();
}

} // namespace Base::Qml
