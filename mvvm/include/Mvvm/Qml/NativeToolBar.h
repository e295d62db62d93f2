#pragma once
// Mvvm::Qml::NativeToolBar: the window toolbar that the host builds from a
// view's "dialogToolBar" items. The platform supplies the implementation; on
// Linux it is Mvvm::Qml::Linux::RecordingToolBar, which shows nothing and
// keeps what it was given.
#include <QObject>

class QAction;
class QWindow;

namespace Mvvm::Qml {

class NativeToolBar : public QObject {
    Q_OBJECT
public:
    enum IconSize { IconSizeDefault = 0, IconSizeRegular = 1, IconSizeSmall = 2 };
    enum StandardItem { NoStandardItem = 0, ShowColors = 1, ShowFonts = 2, PrintItem = 3, Space = 4, FlexibleSpace = 5 };

    // The platform's toolbar, empty, owned by `parent` (the window).
    static NativeToolBar* create(QObject* parent);

    virtual void setIconSize(IconSize size) = 0;
    // A fixed space.
    virtual void addSeparator() = 0;
    virtual void addStandardItem(StandardItem item) = 0;
    // An item showing the action's icon text, tool tip and icon; clicking it
    // triggers the action. Items keep the order of the calls.
    virtual void addAction(QAction* action) = 0;
    virtual void showInWindow(QWindow* window) = 0;
    // Nothing for a null window.
    virtual void removeFromWindow(QWindow* window) = 0;

protected:
    explicit NativeToolBar(QObject* parent);
};

} // namespace Mvvm::Qml
