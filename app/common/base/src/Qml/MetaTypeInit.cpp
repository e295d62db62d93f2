// Base::Qml::MetaTypeInit: registration of the QML module "orvane.base".
#include "Base/Qml/MetaTypeInit.h"

#include "Base/Action.h"
#include "Base/AutoStart.h"
#include "Base/CrashDump.h"
#include "Base/FileSystem.h"
#include "Base/MetaTypeInit.h"
#include "Base/NetworkReachability.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"
#include "Base/Platform.h"
#include "Base/Qml/Screen.h"
#include "Base/Qml/SignalReturnValue.h"
#include "Base/Sandbox.h"
#include "Base/SystemSleep.h"
#include "Base/Transform.h"
#include "Base/Version.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickImageProvider>

// Outside any namespace: Q_INIT_RESOURCE declares the bundle's function in
// the namespace it is used in.
static void initBaseQmlResources()
{
    Q_INIT_RESOURCE(baseqml);
}

namespace Base::Qml {
namespace {

constexpr char kUri[] = "orvane.base";

// A new object per engine, without parent; the engine deletes it.
template <class T>
QObject* newPerEngine(QQmlEngine*, QJSEngine*)
{
    return new T;
}

// The process-wide object of a template singleton, shared by all engines;
// none of them may delete it (null before it exists is handed out as is).
template <class T>
QObject* sharedSingleton(QQmlEngine*, QJSEngine*)
{
    QObject* object = T::instance();
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void registerModule()
{
    initBaseQmlResources();
    // View models hand their image providers to the window host as
    // properties of this type.
    qRegisterMetaType<QQuickImageProvider*>("QQuickImageProvider *");
    qRegisterMetaType<Base::FileSystem::Location>("Base::FileSystem::Location");

    qmlRegisterSingletonType<Base::AutoStart>(kUri, 1, 0, "AutoStart", sharedSingleton<Base::AutoStart>);
    qmlRegisterSingletonType<Base::Platform>(kUri, 1, 0, "Platform", newPerEngine<Base::Platform>);
    qmlRegisterSingletonType<Base::Sandbox>(kUri, 1, 0, "Sandbox", newPerEngine<Base::Sandbox>);
    qmlRegisterSingletonType<Base::SystemSleep>(kUri, 1, 0, "SystemSleep", sharedSingleton<Base::SystemSleep>);
    qmlRegisterSingletonType<Base::Version>(kUri, 1, 0, "Version", newPerEngine<Base::Version>);
    qmlRegisterSingletonType<Base::FileSystem>(kUri, 1, 0, "FileSystem", newPerEngine<Base::FileSystem>);
    qmlRegisterSingletonType<Base::Transform>(kUri, 1, 0, "Transform", newPerEngine<Base::Transform>);
    qmlRegisterSingletonType<Base::CrashDump>(kUri, 1, 0, "CrashDump", sharedSingleton<Base::CrashDump>);
    qmlRegisterSingletonType<Base::NetworkReachability>(kUri, 1, 0, "NetworkReachability",
                                                        sharedSingleton<Base::NetworkReachability>);

    qmlRegisterUncreatableType<Base::Action>(kUri, 1, 0, "Action", QStringLiteral("Cant'create Base::Action!"));
    qmlRegisterUncreatableType<Base::NotifyListModel>(kUri, 1, 0, "NotifyListModel",
                                                      QStringLiteral("Cant'create Base::NotifyListModel!"));
    qmlRegisterUncreatableType<Base::NotifySelectionModel>(kUri, 1, 0, "NotifySelectionModel",
                                                           QStringLiteral("Cant'create Base::NotifySelectionModel!"));

    qmlRegisterType<Base::Qml::Screen>(kUri, 1, 0, "Screen");
    qmlRegisterType<Base::Qml::SignalReturnValue>(kUri, 1, 0, "SignalReturnValue");
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

namespace {
// The base library's own meta-types first: the module's types carry them.
const Base::MetaTypeInit baseMetaTypes;
} // namespace

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace Base::Qml

