// Gui::Window
#include "Gui/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace Gui::Window {
namespace {

// The frame of the window a new box belongs over, first that exists.
std::optional<QRect> targetFrame()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->frameGeometry();
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->type() != Qt::Popup)
        return focus->frameGeometry();
    if (QWindow* modal = QGuiApplication::modalWindow())
        return modal->frameGeometry();
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (widget->inherits("QMainWindow"))
            return widget->frameGeometry();
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            return window->frameGeometry();
    }
    return std::nullopt;
}

} // namespace

bool centerInActiveWindow(QWidget* widget, bool useSizeHint)
{
    const QSize size = useSizeHint ? widget->sizeHint() : widget->frameSize();
    const std::optional<QRect> target = targetFrame();
    if (!target)
        return false;
    // The frame's top-left goes half the size up and left of the target's
    // centre, wherever the widget stood before.
    widget->move(target->center() - QPoint(size.width() / 2, size.height() / 2));
    return true;
}

void centerInDesktop(QWidget* widget, bool force)
{
    const QRect frame = widget->frameGeometry();
    if (!force) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().contains(frame))
                return;
        }
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QSize desktop = primary->size();
    widget->move((desktop.width() - frame.width()) / 2, (desktop.height() - frame.height()) / 2);
}

} // namespace Gui::Window
