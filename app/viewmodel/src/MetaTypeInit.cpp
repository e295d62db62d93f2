// MetaTypeInit: registration of "orvane.application".
#include "ViewModel/MetaTypeInit.h"

#include "ViewModel/Convert.h"
#include "ViewModel/Main.h"
#include "ViewModel/Music.h"
#include "ViewModel/Photo.h"
#include "ViewModel/PhotoLibrary.h"
#include "ViewModel/PhotoStack.h"
#include "ViewModel/Player.h"
#include "ViewModel/Settings.h"
#include "ViewModel/Slide.h"
#include "ViewModel/Storyboard.h"

#include "AppUtils/Qml/MetaTypeInit.h"
#include "Base/MetaTypeInit.h"
#include "Base/Qml/MetaTypeInit.h"
#include "Feedback/MetaTypeInit.h"
#include "Gui/MetaTypeInit.h"
#include "Gui/Qml/MetaTypeInit.h"
#include "Multimedia/Qml/MetaTypeInit.h"
#include "Mvvm/Qml/MetaTypeInit.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

// Every type below is registered under this module URI at version 1.0.
constexpr char kUri[] = "orvane.application";

template <typename T>
void registerUncreatable(const char* name)
{
    // QML can use the type's properties and enums but cannot instantiate it. An attempt fails with
    // this message and the registered name, e.g. "MainViewModel".
    qmlRegisterUncreatableType<T>(kUri, 1, 0, name, QStringLiteral("Cant'create %1!").arg(QLatin1String(name)));
}

void registerModule()
{
    registerUncreatable<ViewModel::Main>("MainViewModel");
    // Pointer types are registered under the spelled names, such as "Music *", so the meta-type
    // system can carry them in properties and signals. Enums are registered under their qualified
    // names.
    qRegisterMetaType<ViewModel::Music*>("Music *");
    registerUncreatable<ViewModel::Slide>("SlideViewModel");
    qRegisterMetaType<ViewModel::Slide::State>("ViewModel::Slide::State");
    qRegisterMetaType<ViewModel::Settings*>("Settings *");
    registerUncreatable<ViewModel::Settings>("SettingsViewModel");
    qRegisterMetaType<ViewModel::Settings::Format>("ViewModel::Settings::Format");
    qRegisterMetaType<ViewModel::Settings::Quality>("ViewModel::Settings::Quality");
    qRegisterMetaType<ViewModel::Settings::Mode>("ViewModel::Settings::Mode");
    qRegisterMetaType<ViewModel::Storyboard*>("Storyboard *");
    qRegisterMetaType<ViewModel::Convert*>("Convert *");
    registerUncreatable<ViewModel::Convert>("ConvertViewModel");
    qRegisterMetaType<ViewModel::Convert::State>("ViewModel::Convert::State");
    qRegisterMetaType<ViewModel::Convert::Error>("ViewModel::Convert::Error");
    registerUncreatable<ViewModel::Player>("PlayerViewModel");
    registerUncreatable<ViewModel::Photo>("PhotoViewModel");
    qRegisterMetaType<ViewModel::PhotoStack*>("PhotoStack *");
    registerUncreatable<ViewModel::PhotoStack>("PhotoStackViewModel");
    qRegisterMetaType<ViewModel::PhotoStack::State>("ViewModel::PhotoStack::State");
    qRegisterMetaType<ViewModel::PhotoStack::Error>("ViewModel::PhotoStack::Error");
    qRegisterMetaType<ViewModel::PhotoLibrary*>("PhotoLibrary *");
    registerUncreatable<ViewModel::PhotoLibrary>("PhotoLibraryViewModel");
    qRegisterMetaType<ViewModel::PhotoLibrary::State>("ViewModel::PhotoLibrary::State");
}

} // namespace

// Only hands registerModule to Registrar; the types are registered when Registrar runs it, not in
// this constructor.
MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

namespace {
// In this order, so the routines run in this order too.
const Multimedia::Qml::MetaTypeInit multimediaModule;
// Namespace-scope objects in one file are constructed during static initialization in declaration
// order.
const Base::MetaTypeInit baseMetaTypes;
const Base::Qml::MetaTypeInit baseQmlModule;
const Feedback::MetaTypeInit feedbackTypes;
const AppUtils::Qml::MetaTypeInit appUtilsModule;
const Gui::MetaTypeInit guiMetaTypes;
const Gui::Qml::MetaTypeInit guiModule;
const Mvvm::Qml::MetaTypeInit mvvmModule;
} // namespace

BASE_REGISTRATION_UNIT(MetaTypeInit)
