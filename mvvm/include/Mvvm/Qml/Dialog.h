#pragma once
// Mvvm::Qml::Dialog: the window host. Every QML view opens through it in a
// top-level window of its own, with its view model as "dataContext"; modal
// windows run in a nested event loop and return the view's "dialogResult".
// It also offers the system file, folder and message dialogs and remembers
// their last folders and the main window's rectangle in the settings group
// "Dialog".
//
// Window configuration (context properties, import paths, the remembered
// main-window rectangle, the dock switch) is shared by all instances, so an
// instance made in QML (`Mvvm.Dialog {}` of "orvane.mvvm") opens windows as
// the start-up chain's instance does. GUI thread only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQuickView;

namespace Mvvm::Qml {

class Dialog : public QObject {
    Q_OBJECT
public:
    enum DialogType {
        ApplicationModalDialog = 0,
        WindowModalDialog = 1,
        FloatingDialog = 2,
        MainWindow = 3,
    };
    Q_ENUM(DialogType)

    // The message box's own icon values.
    enum IconType { NoIcon = 0, InformationIcon = 1, WarningIcon = 2, CriticalIcon = 3, QuestionIcon = 4 };
    Q_ENUM(IconType)

    // Button roles of showMessageDialog: accept, reject, destructive, action.
    enum ButtonType { AcceptButton = 0, RejectButton = 1, DestructiveButton = 2, CriticalButton = 3 };
    Q_ENUM(ButtonType)

    // An empty default directory means the user's documents folder. The
    // suffix is appended to the three folder keys. The settings are read on
    // first use, so an instance made before the application's organisation
    // and name are set still finds them.
    explicit Dialog(const QString& defaultDirectory = QString(), const QString& settingsSuffix = QString(),
                    QObject* parent = nullptr);
    // Stores the folders (when not empty) and the main-window rectangle (when valid).
    ~Dialog() override;

    // Shared configuration, set by the start-up chain before the first window.
    static void addImportPath(const QString& path);
    static void addPluginPath(const QString& path);
    static void addContextProperty(const QString& name, const QVariant& value);
    // Each new window creates the component and publishes it under `name`.
    static void addQmlComponentContextProperty(const QString& name, const QString& url);
    // Whether hiding the main window (when the application stays) hides the dock icon.
    static void setHideDockIcon(bool hide);
    // Accepted for the start-up chain's sake; they change nothing.
    static void setDebugMainPrefix(const QString& prefix);
    static void setDebugQmlComponentPrefix(const QString& prefix);
    static void reloadDialog(QQuickView* view);

    // Opens `view` (a QML file URL) in a new window. Modal types return the
    // root item's "dialogResult" (0 without one) after the window hid; other
    // types return at once. A view that does not load gives -1 (logged).
    Q_INVOKABLE int showDialog(const QString& view, const QVariant& viewModel, int type = ApplicationModalDialog,
                               QObject* parent = nullptr, bool hideView = false);
    Q_INVOKABLE int showDialog(const QString& view, QObject* viewModel, int type = ApplicationModalDialog,
                               QObject* parent = nullptr, bool hideView = false);
    Q_INVOKABLE int showDialog(const QString& view, int type = ApplicationModalDialog);

    // Filters as QFileDialog takes them, several separated by "\n". Empty
    // results mean cancelled; a chosen path moves the remembered folder.
    Q_INVOKABLE QStringList showOpenDialog(bool singleSelect = true, const QString& filters = QString(),
                                           const QString& directory = QString(), const QString& caption = QString());
    Q_INVOKABLE QString showSaveDialog(const QString& filters = QString(), const QString& directory = QString(),
                                       const QString& caption = QString(), const QString& fileName = QString());
    Q_INVOKABLE QString showDirectoryDialog(const QString& directory = QString(), const QString& caption = QString());
    // `buttons`: maps with "text" and "role" (ButtonType). Returns the index
    // of the clicked button, or -1 when the box closed without a click.
    // `extra` may carry "iconPixmap" or "iconSource" for the box's picture.
    Q_INVOKABLE int showMessageDialog(const QString& text, int icon = NoIcon, const QString& caption = QString(),
                                      const QVariantList& buttons = QVariantList(), int defaultIndex = -1,
                                      int escapeIndex = -1, const QString& informativeText = QString(),
                                      const QString& detailedText = QString(), QObject* extra = nullptr);

public slots:
    // Shows and raises every main window.
    static void showMainWindow();
    // Asks the main view ("dialogCanClose") and quits when it agrees (or when
    // there is no main view).
    void quitApplication();

private:
    void loadSettings();

    QString defaultDirectory_;
    QString settingsSuffix_;
    QString openDialogDirectory_;
    QString saveDialogDirectory_;
    QString dirDialogDirectory_;
    bool settingsLoaded_ = false;
};

} // namespace Mvvm::Qml
