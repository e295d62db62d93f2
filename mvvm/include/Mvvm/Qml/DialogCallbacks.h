#pragma once
// Mvvm::Qml::DialogCallbacks: the live half of the view contract, one per
// window that the host opens (a child of the window). It keeps the window's
// title, size and full-screen state in step with the view's root item,
// closes the window on the close shortcut or on "dialogCloseRequested()",
// asks the view before a close, calls the view's show, hide and state hooks,
// remembers the main window's geometry, deletes the window once hidden,
// brings the main window back on a dock click and builds the view's toolbar.
#include "Mvvm/Qml/NativeToolBar.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

class QQuickView;

namespace Mvvm::Qml {

class DialogCallbacks : public QObject {
    Q_OBJECT
public:
    explicit DialogCallbacks(QQuickView* view);
    ~DialogCallbacks() override;

    // The window's toolbar; null while the view has none.
    NativeToolBar* toolBar() const { return toolBar_; }

    // While held, a hidden window is not deleted: the modal loop that waits
    // for it still reads the view's result. Releasing deletes a window that
    // hid meanwhile (deferred, so the caller's own loop does it).
    void holdDeletion();
    void releaseDeletion();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void reloadDialogRequested(QQuickView* dialog);

protected slots:
    void onTitleChanged();
    void onViewFullScreenChanged();
    void onWidthChanged();
    void onHeightChanged();
    void onDockIconClicked();
    void resetScreen();
    void resetToolbar();

private:
    void onShow();
    void onHide();
    bool vetClose();
    void onWindowStateChange(Qt::WindowStates oldState);
    void fillToolBar();
    void dropToolBar();

    // The window while it is a whole QQuickView; null once it is gone or
    // while it is being destroyed.
    QQuickView* view() const;

    QPointer<QObject> window_;
    QPointer<QScreen> screen_;
    QPointer<NativeToolBar> toolBar_;
    bool deletionHeld_ = false;
    bool deletionPending_ = false;
};

} // namespace Mvvm::Qml
