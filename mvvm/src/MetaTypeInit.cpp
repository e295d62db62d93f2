// Mvvm::Qml::MetaTypeInit: registration of the QML module "orvane.mvvm" (kept
// in every program by the linker option in the library's CMakeLists.txt).
#include "Mvvm/Qml/MetaTypeInit.h"

#include "Mvvm/Qml/Dialog.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace Mvvm::Qml {
namespace {

void registerModule()
{
    qRegisterMetaType<Dialog::IconType>();
    qRegisterMetaType<Dialog::DialogType>();
    qmlRegisterType<Dialog>("orvane.mvvm", 1, 0, "Dialog");
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace Mvvm::Qml

