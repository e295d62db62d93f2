// Gui::Qml::MetaTypeInit: registration of the QML module "orvane.gui", and
// the static registrars of the Gui library (kept in every program by the
// linker option in the library's CMakeLists.txt).
#include "Gui/Qml/MetaTypeInit.h"

#include "Gui/ListModelWithIndex.h"
#include "Gui/MetaTypeInit.h"
#include "Gui/OSX/MacScrollStyle.h"
#include "Gui/Qml/GlobalCursorShape.h"
#include "Gui/Qml/OSXExtras.h"
#include "Gui/Qml/RangeFunction.h"
#include "Gui/Qml/TooltipArea.h"
#include "Gui/Translator.h"
#include "Gui/UnicodeFontConverter.h"

#include "Base/MetaTypeInit.h"
#include "Base/Qml/MetaTypeInit.h"

#include <QAction>
#include <QCoreApplication>
#include <QQmlEngine>

namespace Gui::Qml {
namespace {

constexpr char kUri[] = "orvane.gui";
constexpr char kBaseUri[] = "orvane.base";

// A new object per engine, without parent; the engine deletes it.
template <class T>
QObject* newPerEngine(QQmlEngine*, QJSEngine*)
{
    return new T;
}

// The process-wide translator; it outlives every engine.
QObject* translator(QQmlEngine*, QJSEngine*)
{
    Translator* instance = Translator::instance();
    if (instance)
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void registerModule()
{
    qmlRegisterType<TooltipArea>(kUri, 1, 0, "TooltipArea");
    qmlRegisterType<SlowGrowthHyperbole>(kUri, 1, 0, "SlowGrowthHyperbole");
    qmlRegisterType<LinearFunc>(kUri, 1, 0, "LinearFunc");
    qmlRegisterType<UnicodeFontConverter>(kUri, 1, 0, "UnicodeFontConverter");
    qmlRegisterSingletonType<OSX::Extras>(kUri, 1, 0, "MacExtras", newPerEngine<OSX::Extras>);
    qmlRegisterSingletonType<Gui::OSX::MacScrollStyle>(kUri, 1, 0, "MacScrollStyle",
                                                       newPerEngine<Gui::OSX::MacScrollStyle>);
    qmlRegisterUncreatableType<QAction>(kUri, 1, 0, "QAction", QStringLiteral("Cant'create QAction!"));
    qmlRegisterSingletonType<GlobalCursorShape>(kUri, 1, 0, "GlobalCursorShape", newPerEngine<GlobalCursorShape>);
    qmlRegisterSingletonType<Translator>(kUri, 1, 0, "Translator", translator);
    qmlRegisterUncreatableType<ListModelWithIndex>(kBaseUri, 1, 0, "ListModelWithIndex",
                                                   QStringLiteral("Cant'create ListModelWithIndex!"));
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

namespace {
// In this order: the base library's meta-types, the Gui meta-types, the
// module "orvane.base" (this module puts a type into it), then this module.
const Base::MetaTypeInit baseMetaTypes;
const Gui::MetaTypeInit guiMetaTypes;
const Base::Qml::MetaTypeInit baseModule;
} // namespace

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace Gui::Qml

