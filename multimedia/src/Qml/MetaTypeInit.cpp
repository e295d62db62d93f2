// Multimedia::Qml::MetaTypeInit: registration of the QML module "orvane.multimedia".
#include "Multimedia/Qml/MetaTypeInit.h"

#include "Multimedia/AudioPlayer.h"
#include "Multimedia/Qml/VideoPlayer.h"
#include "Multimedia/Qml/VideoSurface.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace Multimedia::Qml {
namespace {

constexpr char kUri[] = "orvane.multimedia";

void registerModule()
{
    // Pointer types are registered by name so they can be carried in a QVariant and in queued
    // signal arguments.
    qRegisterMetaType<Multimedia::AudioPlayer*>("Multimedia::AudioPlayer *");
    // The argument of stateChanged, for queued connections and signal spies.
    qRegisterMetaType<Multimedia::Player::State>("Multimedia::Player::State");
    // QML can use Player's properties and enums but cannot create a Player; the string is the
    // error QML reports if it tries.
    qmlRegisterUncreatableType<Multimedia::Player>(kUri, 1, 0, "Player", QStringLiteral("Can't create Player!"));
    qRegisterMetaType<Multimedia::Qml::VideoPlayer*>("Multimedia::Qml::VideoPlayer *");
    qRegisterMetaType<Multimedia::Qml::VideoSurface*>("Multimedia::Qml::VideoSurface *");
    // VideoSurface is the only type here that QML can create.
    qmlRegisterType<Multimedia::Qml::VideoSurface>(kUri, 1, 0, "VideoSurface");
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace Multimedia::Qml

