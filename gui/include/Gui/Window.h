#pragma once
// Gui::Window: placing top-level widgets (message boxes, the updater's
// dialogs) over the window the user works in, or on the desktop.
class QWidget;

namespace Gui::Window {

// Centres the widget on the active window (else the focus window unless it
// is a popup, the modal window, the first QMainWindow, the first visible
// window). `useSizeHint`: the widget's size hint stands for its size (it has
// not been shown yet). False, and the widget stays, when there is no window.
bool centerInActiveWindow(QWidget* widget, bool useSizeHint);

// Centres the widget on the primary screen, unless some screen shows all of
// it already and `force` is false.
void centerInDesktop(QWidget* widget, bool force);

} // namespace Gui::Window
