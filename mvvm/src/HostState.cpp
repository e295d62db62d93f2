// The window host's shared state and view questions.
#include "HostState.h"

#include "Mvvm/Qml/Dialog.h"

#include <QJSValue>
#include <QMetaObject>
#include <QQuickItem>
#include <QWindow>

namespace Mvvm::Qml::detail {

// A function-local static: the state is built on the first call and lives for the rest of the
// process, so every caller sees the same instance.
HostState& hostState()
{
    static HostState state;
    return state;
}

bool isMainWindow(const QWindow* window)
{
    if (!window)
        return false;
    // The ok flag is checked as well, so a property that does not convert to an integer never
    // counts as the main window.
    const QVariant type = window->property(members::dialogType);
    bool ok = false;
    return type.isValid() && type.toInt(&ok) == Dialog::MainWindow && ok;
}

bool dialogCanClose(QQuickItem* root)
{
    // A declared method takes priority over the property. If the call fails, answer keeps its true
    // default and the view may close.
    if (root->metaObject()->indexOfMethod("dialogCanClose()") >= 0) {
        Dialog::showMainWindow();
        QVariant answer = true;
        QMetaObject::invokeMethod(root, "dialogCanClose", Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer));
        return answer.toBool();
    }
    // The property is read only when no such method exists.
    const QVariant property = root->property("dialogCanClose");
    if (property.isValid()) {
        Dialog::showMainWindow();
        // A value that is not a function gives an error or undefined: refused.
        return property.value<QJSValue>().call().toBool();
    }
    return true;
}

bool isFixedSize(const QObject* root)
{
    // A null root or a missing property both count as resizable.
    const QVariant resizable = root ? root->property("dialogResizable") : QVariant();
    return resizable.isValid() && !resizable.toBool();
}

void callHook(QQuickItem* root, const char* name)
{
    if (!root)
        return;
    // Only a method with no arguments is looked up; a direct connection runs the hook before this
    // returns.
    const QByteArray signature = QByteArray(name) + "()";
    if (root->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(root, name, Qt::DirectConnection);
}

} // namespace Mvvm::Qml::detail
