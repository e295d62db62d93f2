#pragma once
// The window host's process-wide state and the helpers that the host and the
// per-window callbacks share. GUI thread only.
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQuickItem;
class QWindow;

namespace Mvvm::Qml::detail {

struct HostState {
    QMap<QString, QVariant> contextProperties;               // by name
    QMap<QString, QString> qmlComponentsContextProperties;   // name -> QML file URL
    QStringList importPaths;
    QStringList pluginPaths;
    // The main window's geometry; null (0, 0, -1, -1) until known or after a
    // fixed-size main window closed.
    QRect mainWindowRect;
    bool hideDockIcon = false;
};

HostState& hostState();

// The largest width or height a window takes (Qt's QWINDOWSIZE_MAX).
constexpr int largestWindowLength = (1 << 24) - 1;

namespace keys {
// Settings keys; the folder keys get the instance's suffix.
constexpr char openDialogDirectory[] = "Dialog/openDialogDirectory";
constexpr char saveDialogDirectory[] = "Dialog/saveDialogDirectory";
constexpr char dirDialogDirectory[] = "Dialog/dirDialogDirectory";
constexpr char mainWindowRect[] = "Dialog/mainWindowRect";
} // namespace keys

namespace members {
// Window dynamic properties set by the host.
constexpr char dialogType[] = "dialogType";
constexpr char isDockHidden[] = "isDockHidden";
} // namespace members

// Whether the window carries "dialogType" = MainWindow.
bool isMainWindow(const QWindow* window);

// Asks the view whether it may close: a "dialogCanClose()" function, or a
// "dialogCanClose" property holding a function (anything else refuses).
// Without either the answer is yes. Shows the main window first, so the user
// sees what the view may ask about.
bool dialogCanClose(QQuickItem* root);

// Whether the view declares "dialogResizable" false.
bool isFixedSize(const QObject* root);

// Calls the root item's hook `name` ("dialogShowed" …) when the view has it.
void callHook(QQuickItem* root, const char* name);

} // namespace Mvvm::Qml::detail
