// Base::Qml::MetaTypeInit: registration of the QML module "orvane.base".
#include "Base/Qml/MetaTypeInit.h"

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

void registerModule()
{
    initBaseQmlResources();
    // View models hand their image providers to the window host as
    // properties of this type.
    qRegisterMetaType<QQuickImageProvider*>("QQuickImageProvider *");

    qmlRegisterSingletonType<Base::Version>(kUri, 1, 0, "Version", newPerEngine<Base::Version>);
    qmlRegisterSingletonType<Base::Transform>(kUri, 1, 0, "Transform", newPerEngine<Base::Transform>);
}

} // namespace

bool MetaTypeInit::initialized = false;

MetaTypeInit::MetaTypeInit()
{
    if (initialized)
        return;
    initialized = true;
    qAddPreRoutine(registerModule);
}

namespace {
const MetaTypeInit registrar;
} // namespace

} // namespace Base::Qml
