// Mvvm::Qml::Dialog: shared configuration, opening views in windows, the
// main window and quitting. The system dialogs are in DialogSystemDialogs.cpp.
#include "Mvvm/Qml/Dialog.h"

#include "HostState.h"
#include "Mvvm/Qml/DialogCallbacks.h"
#include "Mvvm/Qml/FilenameToIconConverter.h"

#include "Base/FileSystem.h"
#include "Base/Log.h"
#include "Base/Qml/ProxyImageProvider.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

namespace Mvvm::Qml {
namespace {

using namespace detail;

// Source tag passed to Base::Log::warning for every warning written from here.
constexpr char kWhere[] = "Mvvm::Qml::Dialog";

// Puts each QQmlError's text on its own line; an empty list gives an empty string.
QString describeErrors(const QList<QQmlError>& errors)
{
    QStringList lines;
    for (const QQmlError& error : errors)
        lines << error.toString();
    return lines.join(QLatin1Char('\n'));
}

// Every readable view-model property of type QQuickImageProvider* becomes an
// image provider of the window's engine under the property's name (wrapped:
// the engine deletes what it is given, the view model keeps its provider).
void registerImageProviders(QQmlEngine* engine, const QObject* viewModel)
{
    // propertyCount includes inherited properties, so QObject's own ones are scanned too, but
    // their type names never match the provider type.
    const QMetaObject* meta = viewModel->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Matched by the type name text, so only properties declared exactly as
        // QQuickImageProvider* qualify.
        if (!property.isReadable() || qstrcmp(property.typeName(), "QQuickImageProvider*") != 0)
            continue;
        // Registered by name only (see Base::Qml::MetaTypeInit): the value
        // holds the bare pointer.
        const QVariant value = property.read(viewModel);
        QQuickImageProvider* provider = nullptr;
        // The type id check comes before reading constData as a pointer; any other content leaves
        // provider null, so it takes the warning path below.
        if (value.isValid() && value.userType() == QMetaType::type("QQuickImageProvider*"))
            provider = *static_cast<QQuickImageProvider* const*>(value.constData());
        if (!provider) {
            // A proxy of nothing would crash on the first image request.
            Base::Log::warning(QString::fromLatin1(kWhere),
                               QStringLiteral("image provider property %1 of %2 holds no provider; skipped")
                                   .arg(QString::fromLatin1(property.name()),
                                        QString::fromLatin1(meta->className())));
            continue;
        }
        // The engine owns the proxy; QML reaches it through image URLs whose provider part is the
        // property name.
        engine->addImageProvider(QString::fromLatin1(property.name()), new Base::Qml::ProxyImageProvider(provider));
    }
}

// Objects of the shared QML components, published under their names.
void createComponentContextProperties(QQuickView* view)
{
    // Each entry maps a published name to the URL of the component to instantiate.
    const auto& components = hostState().qmlComponentsContextProperties;
    for (auto it = components.cbegin(); it != components.cend(); ++it) {
        // The component object lives on the stack; the object it creates outlives it because it is
        // reparented below.
        QQmlComponent component(view->engine(), QUrl(it.value(), QUrl::TolerantMode));
        // Created in the root context after showDialog set the shared, windowContext and
        // dataContext properties, so the component's bindings can use them.
        QObject* object = component.create(view->rootContext());
        if (!object) {
            Base::Log::warning(QString::fromLatin1(kWhere),
                               QStringLiteral("context component %1 (%2) failed: %3")
                                   .arg(it.key(), it.value(), describeErrors(component.errors())));
            continue;
        }
        // Lives as long as the window it serves.
        object->setParent(view);
        // Published before showDialog loads the view's source, so the main QML sees the object at
        // load time.
        view->rootContext()->setContextProperty(it.key(), object);
    }
}

// Title, icon, file path and size bounds from the root item. Returns whether
// the remembered main-window rectangle is smaller than the minimum size.
bool applyWindowMembers(QQuickView* view, const QQuickItem* root)
{
    // property() returns an invalid QVariant when the root item lacks the member, so each member
    // is optional and an absent one leaves the window's default.
    const QVariant title = root->property("dialogTitle");
    if (title.isValid())
        view->setTitle(title.toString());
    const QVariant icon = root->property("dialogIcon");
    if (icon.isValid())
        view->setIcon(QIcon(FilenameToIconConverter::resourcePath(icon.toString())));
    const QVariant filePath = root->property("dialogFilePath");
    if (filePath.isValid())
        view->setFilePath(filePath.toString());

    // Filled by loadSettings, which showDialog calls before this point; a null rectangle means
    // nothing is remembered.
    const QRect& remembered = hostState().mainWindowRect;
    bool rememberedTooSmall = false;
    const QVariant minWidth = root->property("dialogMinWidth");
    if (minWidth.isValid()) {
        view->setMinimumWidth(minWidth.toInt());
        // Example: remembered 800 wide with dialogMinWidth 1024 gives true, and placeMainWindow
        // then centres the window instead of restoring it.
        rememberedTooSmall |= !remembered.isNull() && remembered.width() < minWidth.toInt();
    }
    const QVariant minHeight = root->property("dialogMinHeight");
    if (minHeight.isValid()) {
        view->setMinimumHeight(minHeight.toInt());
        rememberedTooSmall |= !remembered.isNull() && remembered.height() < minHeight.toInt();
    }
    const QVariant maxWidth = root->property("dialogMaxWidth");
    if (maxWidth.isValid())
        view->setMaximumWidth(maxWidth.toInt());
    const QVariant maxHeight = root->property("dialogMaxHeight");
    if (maxHeight.isValid())
        view->setMaximumHeight(maxHeight.toInt());
    return rememberedTooSmall;
}

// Title-bar buttons, tool-window and fixed-size hints, full screen.
void applyFlagsAndState(QQuickView* view, const QQuickItem* root)
{
    // Starts from the current state so only full screen can be added below.
    Qt::WindowStates state = view->windowStates();
    // CustomizeWindowHint is added with the button hints so the per-button settings below decide
    // which title-bar buttons appear.
    Qt::WindowFlags flags = view->flags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                            Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint;
    // A substring test on the member's text, so any value containing "Qt::Tool" sets the
    // tool-window flag.
    if (root->property("dialogWindowFlags").toString().contains(QLatin1String("Qt::Tool")))
        flags |= Qt::Tool;
    if (isFixedSize(root)) {
        view->setMinimumSize(QSize(0, 0));
        view->setMaximumSize(QSize(largestWindowLength, largestWindowLength));
        view->setMinimumSize(view->size());
        view->setMaximumSize(view->size());
        // A window that cannot resize gets no full screen button.
        flags &= ~Qt::WindowFullscreenButtonHint;
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    // Each optional boolean member overrides one hint; an absent member keeps the hint switched on
    // above.
    const struct {
        const char* member;
        Qt::WindowType hint;
    } buttons[] = {
        {"dialogMinimizeButton", Qt::WindowMinimizeButtonHint},
        {"dialogMaximizeButton", Qt::WindowMaximizeButtonHint},
        {"dialogCloseButton", Qt::WindowCloseButtonHint},
        {"dialogFullScreenButton", Qt::WindowFullscreenButtonHint},
    };
    for (const auto& button : buttons) {
        const QVariant value = root->property(button.member);
        if (value.isValid())
            flags.setFlag(button.hint, value.toBool());
    }
    // A false or absent dialogFullScreen keeps the state read at the start.
    if (root->property("dialogFullScreen").toBool())
        state = Qt::WindowFullScreen;
    // The context help button is always cleared, even if the existing flags had it.
    flags &= ~Qt::WindowContextHelpButtonHint;
    view->setFlags(flags);
    view->setWindowStates(state);
}

// The remembered rectangle, or centred on the primary screen when none is
// known or it is below the view's minimum size.
void placeMainWindow(QQuickView* view, bool rememberedTooSmall)
{
    const QRect& remembered = hostState().mainWindowRect;
    // A default QRect has right = left - 1 and bottom = top - 1, so a rectangle never stored
    // counts as none here.
    if (remembered.left() > remembered.right() || remembered.top() > remembered.bottom() || rememberedTooSmall) {
        // Example: a 800x600 view at (0,0) has centre (399,299); on a 1920x1080 screen with centre
        // (959,539), it moves to (560,240).
        if (QScreen* screen = QGuiApplication::primaryScreen())
            view->setPosition(screen->geometry().center() - view->geometry().center());
    } else {
        // setGeometry restores both the position and the size.
        view->setGeometry(remembered);
    }
}

// QWindow::show() is showNormal() on desktop platforms: it would drop the
// full screen state that the view asked for.
void showKeepingState(QQuickView* view)
{
    // Only a window without any state uses show(); one asking for full screen or another state
    // keeps it through setVisible.
    if (view->windowStates() == Qt::WindowNoState)
        view->show();
    else
        view->setVisible(true);
}

// Runs a nested loop until the window hides (or goes).
void runModal(QQuickView* view)
{
    // The guard catches a view deleted by script run while it was shown, before the loop starts.
    QPointer<QQuickView> guard(view);
    QEventLoop loop;
    // The view is already visible when this runs, so the next visibleChanged is the hide that ends
    // the loop.
    QObject::connect(view, &QWindow::visibleChanged, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    // No loop starts for a window that is already hidden or gone; otherwise nothing would ever
    // quit it.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
}

} // namespace

Dialog::Dialog(const QString& defaultDirectory, const QString& settingsSuffix, QObject* parent)
    : QObject(parent), defaultDirectory_(defaultDirectory), settingsSuffix_(settingsSuffix)
{
    // An empty default falls back to the documents location, which is also the fallback for each
    // folder in loadSettings.
    if (defaultDirectory_.isEmpty())
        defaultDirectory_ = Base::FileSystem::location(QStandardPaths::DocumentsLocation, false, false);
}

Dialog::~Dialog()
{
    // The default QSettings uses the application's organisation and name.
    QSettings settings;
    // Folders only when this instance read (and so may have changed) them: an
    // instance never used has nothing of its own to store.
    if (settingsLoaded_) {
        const auto store = [&](const char* key, const QString& directory) {
            // Empty folders are skipped, so a stored folder is never replaced by an empty one.
            if (!directory.isEmpty())
                settings.setValue(QString::fromLatin1(key) + settingsSuffix_, directory);
        };
        store(keys::openDialogDirectory, openDialogDirectory_);
        store(keys::saveDialogDirectory, saveDialogDirectory_);
        store(keys::dirDialogDirectory, dirDialogDirectory_);
    }
    const QRect& rect = hostState().mainWindowRect;
    // Only a valid rectangle is written; the QRect() left after closing a fixed-size main window
    // keeps the value already stored.
    if (rect.right() >= rect.left() && rect.bottom() >= rect.top())
        settings.setValue(QString::fromLatin1(keys::mainWindowRect), rect);
}

void Dialog::loadSettings()
{
    // Settings load once per instance; later calls return at once.
    if (settingsLoaded_)
        return;
    settingsLoaded_ = true;
    const QSettings settings;
    const auto load = [&](const char* key) {
        // Each key is the key name followed by settingsSuffix_, so instances with different
        // suffixes keep separate folders; defaultDirectory_ is used when a key is absent.
        return settings.value(QString::fromLatin1(key) + settingsSuffix_, defaultDirectory_).toString();
    };
    openDialogDirectory_ = load(keys::openDialogDirectory);
    saveDialogDirectory_ = load(keys::saveDialogDirectory);
    dirDialogDirectory_ = load(keys::dirDialogDirectory);
    QRect& rect = hostState().mainWindowRect;
    // The rectangle is shared by all instances; its current value is the fallback, and a stored
    // one replaces it.
    rect = settings.value(QString::fromLatin1(keys::mainWindowRect), rect).toRect();
}

void Dialog::addImportPath(const QString& path)
{
    // The host settings below are process-wide and are read by each later showDialog; windows
    // already open are not changed.
    hostState().importPaths.append(path);
}

void Dialog::addPluginPath(const QString& path)
{
    hostState().pluginPaths.append(path);
}

void Dialog::addContextProperty(const QString& name, const QVariant& value)
{
    // Inserting an existing name replaces its value.
    hostState().contextProperties.insert(name, value);
}

void Dialog::addQmlComponentContextProperty(const QString& name, const QString& url)
{
    hostState().qmlComponentsContextProperties.insert(name, url);
}

void Dialog::setHideDockIcon(bool hide)
{
    hostState().hideDockIcon = hide;
}

// These three accept their arguments and do nothing.
void Dialog::setDebugMainPrefix(const QString&) {}
void Dialog::setDebugQmlComponentPrefix(const QString&) {}
void Dialog::reloadDialog(QQuickView*) {}

int Dialog::showDialog(const QString& view, QObject* viewModel, int type, QObject* parent, bool hideView)
{
    // A null QObject pointer still makes a valid variant, so dataContext is then published as
    // null, with no image providers.
    return showDialog(view, QVariant::fromValue(viewModel), type, parent, hideView);
}

int Dialog::showDialog(const QString& view, int type)
{
    // An invalid variant means no dataContext is published and no image providers are registered.
    return showDialog(view, QVariant(), type);
}

int Dialog::showDialog(const QString& viewUrl, const QVariant& viewModel, int type, QObject* parent, bool hideView)
{
    // Loads the remembered main-window rectangle before applyWindowMembers compares it with the
    // minimum size.
    loadSettings();
    // The view has no QObject parent; on failure it is deleted below, and otherwise
    // DialogCallbacks schedules its deletion when it hides.
    auto* view = new QQuickView;
    // Without a parent, the focus window is used, then the modal window; both can be null.
    if (!parent)
        parent = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : QGuiApplication::modalWindow();
    // Only a window can be the transient parent.
    QWindow* parentWindow = qobject_cast<QWindow*>(parent);

    const HostState& shared = hostState();
    QQmlContext* context = view->rootContext();
    // Later settings of the same name win: a shared property called windowContext or dataContext
    // is replaced below, and so is one replaced by a component name.
    for (auto it = shared.contextProperties.cbegin(); it != shared.contextProperties.cend(); ++it)
        context->setContextProperty(it.key(), it.value());
    context->setContextProperty(QStringLiteral("windowContext"), view);

    switch (type) {
    case ApplicationModalDialog:
    case WindowModalDialog:
        // Only these types get the dialogType marker; DialogCallbacks::resetToolbar builds a
        // toolbar only for windows that carry it.
        view->setProperty(members::dialogType, type);
        view->setTransientParent(parentWindow);
        view->setModality(type == ApplicationModalDialog ? Qt::ApplicationModal : Qt::WindowModal);
        break;
    case MainWindow:
        view->setProperty(members::dialogType, type);
        break;
    // Any other type is a floating window, with no marker and no modality.
    default:
        break;
    }

    if (viewModel.isValid()) {
        // Only a QObject view model can supply image providers; any other value is only published.
        if (QObject* object = viewModel.value<QObject*>())
            registerImageProviders(view->engine(), object);
        context->setContextProperty(QStringLiteral("dataContext"), viewModel);
    }
    for (const QString& path : shared.importPaths)
        view->engine()->addImportPath(path);
    for (const QString& path : shared.pluginPaths)
        view->engine()->addPluginPath(path);
    createComponentContextProperties(view);

    // The source is loaded here, so every context property, import path, plugin path and image
    // provider must be set before this line.
    view->setSource(QUrl(viewUrl, QUrl::TolerantMode));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQuickItem* root = view->rootObject();
    // With no root item the view is deleted before any callbacks exist, and -1 tells the caller it
    // failed.
    if (!root) {
        Base::Log::warning(QString::fromLatin1(kWhere), QStringLiteral("failed to get root object of dialog %1: %2")
                                                            .arg(viewUrl, describeErrors(view->errors())));
        delete view;
        return -1;
    }

    // Size bounds are set first; the fixed-size step in applyFlagsAndState then clears them and
    // pins both to the current size.
    const bool rememberedTooSmall = applyWindowMembers(view, root);
    applyFlagsAndState(view, root);
    // Parented to the view, so it is destroyed with it.
    auto* callbacks = new DialogCallbacks(view);

    if (type == ApplicationModalDialog || type == WindowModalDialog) {
        // The window hides inside the nested loop; it is deleted once control
        // is back in the caller's loop, after the result was read.
        QPointer<QQuickItem> liveRoot(root);
        QPointer<DialogCallbacks> liveCallbacks(callbacks);
        // While deletion is held, the hide inside runModal only marks it pending, so the root item
        // still exists when dialogResult is read.
        callbacks->holdDeletion();
        showKeepingState(view);
        runModal(view);
        // A root item destroyed anyway gives no result, so 0 is returned.
        const QVariant result = liveRoot ? liveRoot->property("dialogResult") : QVariant();
        // Schedules the deletion marked pending by the hide, now that the result has been read.
        if (liveCallbacks)
            liveCallbacks->releaseDeletion();
        return result.isValid() ? result.toInt() : 0;
    }

    // Only the main window is placed; other windows keep the position the platform gives them.
    if (type == MainWindow)
        placeMainWindow(view, rememberedTooSmall);
    if (hideView)
        view->hide();
    else
        showKeepingState(view);
    // Non-modal windows return at once, with dialogResult as it stands now, or 0 when the root
    // lacks it.
    const QVariant result = root->property("dialogResult");
    return result.isValid() ? result.toInt() : 0;
}

void Dialog::showMainWindow()
{
    // Every main window is shown and raised, including one hidden with its dock icon.
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (isMainWindow(window)) {
            window->show();
            window->raise();
        }
    }
}

void Dialog::quitApplication()
{
    // Only the first main window found is asked; if it refuses, the application keeps running.
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (!isMainWindow(window))
            continue;
        auto* view = qobject_cast<QQuickView*>(window);
        QQuickItem* root = view ? view->rootObject() : nullptr;
        if (root) {
            if (!dialogCanClose(root))
                return;
            // The root item is removed before quitting; a main window with no root item does not
            // block the quit.
            root->deleteLater();
        }
        break;
    }
    QCoreApplication::quit();
}

} // namespace Mvvm::Qml
