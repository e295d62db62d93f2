// Mvvm::Qml::DialogCallbacks
#include "Mvvm/Qml/DialogCallbacks.h"

#include "HostState.h"
#include "Mvvm/Qml/FilenameToIconConverter.h"
#include "Mvvm/Qml/NativeToolBar.h"

#include "Base/Application.h"
#include "Base/PropertyBinding.h"
#include "Gui/OSX/MacDock.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

namespace Mvvm::Qml {
namespace {

using namespace detail;

// Connects the notify signal of the root item's property `property` to this
// object's slot `slot`, when the property has one.
void connectNotifySignal(QObject* root, const char* property, QObject* receiver, const char* slot)
{
    // indexOfProperty returns -1 for a missing member, and then nothing is connected.
    const QMetaObject* meta = root->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return;
    const QMetaObject* receiverMeta = receiver->metaObject();
    // The slot is found by its signature text, such as "onTitleChanged()", among the receiver's
    // slots.
    QObject::connect(root, meta->property(index).notifySignal(), receiver,
                     receiverMeta->method(receiverMeta->indexOfSlot(slot)));
}

// The window follows the root item's size; a fixed-size window moves its
// equal minimum and maximum along.
void followRootSize(QQuickView* view, const char* dimension)
{
    QQuickItem* root = view->rootObject();
    const QVariant value = root ? root->property(dimension) : QVariant();
    if (!value.isValid())
        return;
    // The root's real-valued size is rounded, for example 320.6 to 321.
    const int length = qRound(value.toReal());
    // Any dimension other than "width" sets the height.
    const bool width = qstrcmp(dimension, "width") == 0;
    const bool fixed = isFixedSize(root);
    // A fixed-size window's bounds equal its old size, so they are cleared before resizing and
    // pinned again afterwards.
    if (fixed) {
        view->setMinimumSize(QSize(0, 0));
        view->setMaximumSize(QSize(largestWindowLength, largestWindowLength));
    }
    if (width)
        view->setWidth(length);
    else
        view->setHeight(length);
    if (fixed) {
        view->setMinimumSize(view->size());
        view->setMaximumSize(view->size());
    }
    // Asks the view to repaint at its new size.
    view->update();
}

} // namespace

DialogCallbacks::DialogCallbacks(QQuickView* view) : QObject(view), window_(view)
{
    if (QQuickItem* root = view->rootObject()) {
        connectNotifySignal(root, "dialogTitle", this, "onTitleChanged()");
        connectNotifySignal(root, "dialogFullScreen", this, "onViewFullScreenChanged()");
        // The signal is declared in QML, so the string form is used, and only after checking that
        // it exists.
        if (root->metaObject()->indexOfSignal("dialogCloseRequested()") >= 0)
            connect(root, SIGNAL(dialogCloseRequested()), view, SLOT(close()));
        // Size changes made by the root item are passed on to the window.
        connect(root, &QQuickItem::widthChanged, this, &DialogCallbacks::onWidthChanged);
        connect(root, &QQuickItem::heightChanged, this, &DialogCallbacks::onHeightChanged);
    }
    // Calling resetScreen also builds the initial toolbar.
    connect(view, &QWindow::screenChanged, this, &DialogCallbacks::resetScreen);
    resetScreen();
    // Only a main window reacts to dock clicks, and only when the application is a
    // Base::Application.
    if (isMainWindow(view)) {
        if (auto* application = qobject_cast<Base::Application*>(QCoreApplication::instance()))
            connect(application, &Base::Application::dockIconClicked, this, &DialogCallbacks::onDockIconClicked);
    }
    // Filtering the view's own events lets close, show, hide and state changes be handled before
    // the view sees them.
    view->installEventFilter(this);
}

DialogCallbacks::~DialogCallbacks() = default;

QQuickView* DialogCallbacks::view() const
{
    // qobject_cast, not a plain cast: a window in its destructor is no
    // longer a QQuickView and answers null.
    return qobject_cast<QQuickView*>(window_.data());
}

void DialogCallbacks::holdDeletion()
{
    deletionHeld_ = true;
}

void DialogCallbacks::releaseDeletion()
{
    // The window is read before the hold is cleared; a window already gone needs no deletion.
    QQuickView* window = view();
    deletionHeld_ = false;
    if (deletionPending_ && window) {
        deletionPending_ = false;
        window->deleteLater();
    }
}

bool DialogCallbacks::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed it is no longer a QQuickView; its
    // last events (a hide) are not the view's.
    QQuickView* window = view();
    // The filter acts only on events of the live view it serves.
    if (!window || watched != window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // The platform's close shortcut closes the window; returning true keeps the key from
        // reaching the view.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Close)) {
            window->close();
            event->accept();
            return true;
        }
        break;
    case QEvent::Show:
        onShow();
        break;
    case QEvent::Hide:
        onHide();
        break;
    case QEvent::Close:
        // An ignored close event leaves the window open.
        if (!vetClose()) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowStateChange:
        // The previous state is passed on so that leaving minimised or maximised can be detected.
        onWindowStateChange(static_cast<QWindowStateChangeEvent*>(event)->oldState());
        break;
    default:
        break;
    }
    return false;
}

void DialogCallbacks::onShow()
{
    QQuickView* window = view();
    // The dock icon hidden by onHide comes back when the main window shows again.
    if (isMainWindow(window) && window->property(members::isDockHidden).toBool()) {
        window->setProperty(members::isDockHidden, false);
        Gui::OSX::MacDock::showIcon();
    }
    callHook(window->rootObject(), "dialogShowed");
}

void DialogCallbacks::onHide()
{
    QQuickView* window = view();
    // The closing hook runs before the window is kept or deleted.
    callHook(window->rootObject(), "dialogClosed");
    // The hook may have closed more than its view.
    window = view();
    if (!window)
        return;
    // A main window is kept, not deleted, when the application outlives its last window, so
    // showMainWindow or a dock click can show it again.
    if (isMainWindow(window) && !QGuiApplication::quitOnLastWindowClosed()) {
        // The application stays without windows; the main window comes back
        // on a dock click.
        if (hostState().hideDockIcon) {
            window->setProperty(members::isDockHidden, true);
            Gui::OSX::MacDock::hideIcon();
        }
        return;
    }
    // Deletion held by a modal showDialog becomes pending until releaseDeletion.
    if (deletionHeld_)
        deletionPending_ = true;
    else
        window->deleteLater();
}

bool DialogCallbacks::vetClose()
{
    QQuickView* window = view();
    QQuickItem* root = window->rootObject();
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    // The view is asked only when it has a root item and the application either quits on the last
    // window or has no focus window; for example, with quitting off and a focused window, closing
    // is allowed without asking.
    const bool allowed =
        !root || (!quitOnLastWindow && QGuiApplication::focusWindow()) || dialogCanClose(root);
    // The view's answer ran script, which may have deleted the window.
    window = view();
    if (!allowed || !window)
        return false;
    const bool mainWindow = isMainWindow(window);
    // A main window that stays alive keeps its toolbar for when it is shown again.
    if (!mainWindow || quitOnLastWindow)
        dropToolBar();
    if (mainWindow)
        hostState().mainWindowRect = isFixedSize(window->rootObject()) ? QRect() : window->geometry();
    return true;
}

void DialogCallbacks::onWindowStateChange(Qt::WindowStates oldState)
{
    QQuickView* window = view();
    QQuickItem* root = window->rootObject();
    switch (window->windowState()) {
    case Qt::WindowMaximized:
        callHook(root, "dialogMaximized");
        break;
    case Qt::WindowMinimized:
        callHook(root, "dialogMinimized");
        break;
    default:
        // Example: going from maximised to normal gives dialogRestored; going from full screen to
        // normal gives nothing.
        if (oldState & (Qt::WindowMinimized | Qt::WindowMaximized))
            callHook(root, "dialogRestored");
        break;
    }
}

void DialogCallbacks::onTitleChanged()
{
    QQuickView* window = view();
    if (!window || !window->rootObject())
        return;
    const QVariant title = window->rootObject()->property("dialogTitle");
    if (title.isValid())
        window->setTitle(title.toString());
}

void DialogCallbacks::onViewFullScreenChanged()
{
    QQuickView* window = view();
    if (!window || !window->rootObject())
        return;
    // Follows later changes of dialogFullScreen; the initial value was applied in showDialog.
    if (window->rootObject()->property("dialogFullScreen").toBool())
        window->showFullScreen();
    else
        window->showNormal();
}

void DialogCallbacks::onWidthChanged()
{
    QQuickView* window = view();
    if (window)
        followRootSize(window, "width");
}

void DialogCallbacks::onHeightChanged()
{
    QQuickView* window = view();
    if (window)
        followRootSize(window, "height");
}

void DialogCallbacks::onDockIconClicked()
{
    QQuickView* window = view();
    if (!window)
        return;
    // show() restores a hidden or minimised window to normal; the window is raised in every case.
    if (window->visibility() == QWindow::Hidden || window->visibility() == QWindow::Minimized)
        window->show();
    window->raise();
}

void DialogCallbacks::resetScreen()
{
    QQuickView* window = view();
    // The old screen is disconnected so that its geometry changes no longer rebuild the toolbar.
    if (screen_)
        disconnect(screen_, &QScreen::geometryChanged, this, &DialogCallbacks::resetToolbar);
    screen_ = window ? window->screen() : nullptr;
    if (screen_)
        connect(screen_, &QScreen::geometryChanged, this, &DialogCallbacks::resetToolbar);
    resetToolbar();
}

void DialogCallbacks::resetToolbar()
{
    QQuickView* window = view();
    // Floating windows carry no "dialogType" and get no toolbar.
    if (!window || !window->property(members::dialogType).isValid())
        return;
    // The old toolbar is dropped before the checks, so a view whose dialogToolBar is no longer a
    // list ends up with none.
    dropToolBar();
    QQuickItem* root = window->rootObject();
    const QVariant items = root ? root->property("dialogToolBar") : QVariant();
    if (!items.isValid() || qstrcmp(items.typeName(), "QQmlListProperty<QQuickItem>") != 0)
        return;
    // The window owns the new toolbar, which is filled before it is shown.
    toolBar_ = NativeToolBar::create(window);
    toolBar_->setIconSize(NativeToolBar::IconSizeDefault);
    fillToolBar();
    toolBar_->showInWindow(window);
}

void DialogCallbacks::fillToolBar()
{
    QQuickView* window = view();
    const QQmlListReference items(window->rootObject(), "dialogToolBar");
    for (int i = 0; i < items.count(); ++i) {
        QObject* item = items.at(i);
        const QVariant text = item ? item->property("text") : QVariant();
        // Items without a text member are skipped.
        if (!text.isValid())
            continue;
        // "|" becomes a fixed space and "-" a flexible space; any other text becomes an action.
        if (text.toString() == QLatin1String("|")) {
            toolBar_->addSeparator();
            continue;
        }
        if (text.toString() == QLatin1String("-")) {
            toolBar_->addStandardItem(NativeToolBar::FlexibleSpace);
            continue;
        }
        // The action, its bindings and the converter are all parented to the toolbar, so dropping
        // the toolbar removes them together.
        auto* action = new QAction(toolBar_);
        const auto bind = [&](const char* actionProperty, const char* itemProperty,
                              Base::PropertyValueConverter* converter = nullptr) {
            new Base::PropertyBinding(action, QString::fromLatin1(actionProperty), item,
                                      QString::fromLatin1(itemProperty), Base::PropertyBinding::OneWay, converter,
                                      toolBar_);
        };
        bind("text", "text");
        // Optional members are bound only when the item declares them.
        if (item->property("tooltip").isValid())
            bind("toolTip", "tooltip");
        if (item->property("iconSource").isValid())
            bind("icon", "iconSource", new FilenameToIconConverter(toolBar_));
        if (item->property("enabled").isValid())
            bind("enabled", "enabled");
        if (item->property("visible").isValid())
            bind("visible", "visible");
        // A click calls the item's trigger() method, when it has one.
        const int trigger = item->metaObject()->indexOfMethod("trigger()");
        if (trigger >= 0)
            connect(action, QMetaMethod::fromSignal(&QAction::triggered), item, item->metaObject()->method(trigger));
        // Any change to a bound value rebuilds the whole toolbar, because items keep what they had
        // when they were added.
        connect(action, &QAction::changed, this, &DialogCallbacks::resetToolbar);
        toolBar_->addAction(action);
    }
}

void DialogCallbacks::dropToolBar()
{
    QQuickView* window = view();
    if (!toolBar_)
        return;
    // removeFromWindow does nothing when the window is already gone.
    toolBar_->removeFromWindow(window);
    // Deferred: a rebuild may start from one of the toolbar's own actions.
    toolBar_->deleteLater();
    // Cleared at once so the rebuild that follows creates a fresh toolbar.
    toolBar_ = nullptr;
}

} // namespace Mvvm::Qml
