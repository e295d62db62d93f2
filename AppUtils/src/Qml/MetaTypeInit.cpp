// AppUtils::Qml::MetaTypeInit: registration of "orvane.feedback".
#include "AppUtils/Qml/MetaTypeInit.h"

#include "AppUtils/Qml/ProxyViewModel.h"
#include "AppUtils/Qml/SetupProxyViewModel.h"

#include "Base/MetaTypeInit.h"
#include "Base/Qml/MetaTypeInit.h"
#include "Feedback/Analytics.h"
#include "Feedback/Communication.h"
#include "Feedback/MetaTypeInit.h"
#include "Feedback/NewsContentAbstractItem.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace AppUtils::Qml {
namespace {

constexpr char kUri[] = "orvane.feedback";

// Each engine gets its own; the engine deletes it.
QObject* newCommunication(QQmlEngine*, QJSEngine*)
{
    return new Feedback::Communication;
}

// The one service for every engine, never deleted by one; null before the
// start-up created it.
QObject* analyticsService(QQmlEngine*, QJSEngine*)
{
    QObject* analytics = Feedback::Analytics::instance();
    QQmlEngine::setObjectOwnership(analytics, QQmlEngine::CppOwnership);
    return analytics;
}

void registerModule()
{
    qmlRegisterSingletonType<Feedback::Communication>(kUri, 1, 0, "Communication", newCommunication);
    // The proxy view models reach QML as properties of a product's settings.
    qRegisterMetaType<ProxyViewModel::ProxyType>("AppUtils::Qml::ProxyViewModel::ProxyType");
    qRegisterMetaType<ProxyViewModel*>("AppUtils::Qml::ProxyViewModel*");
    qRegisterMetaType<SetupProxyViewModel*>("AppUtils::Qml::SetupProxyViewModel*");
    qmlRegisterSingletonType<Feedback::Analytics>(kUri, 1, 0, "Analytics", analyticsService);
    // Registers QQmlListProperty<Feedback::NewsContentAbstractItem> with it.
    qmlRegisterUncreatableType<Feedback::NewsContentAbstractItem>(
        kUri, 1, 0, "NewsContentAbstractItem", QStringLiteral("Cant'create NewsContentAbstractItem!"));
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

namespace {
// In this order, so the routines run in this order too.
const Base::MetaTypeInit baseMetaTypes;
const Base::Qml::MetaTypeInit baseQmlModule;
const Feedback::MetaTypeInit feedbackTypes;
} // namespace

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace AppUtils::Qml

