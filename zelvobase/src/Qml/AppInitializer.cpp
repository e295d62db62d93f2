// Zelvo::Qml::AppInitializer: the family layer of the start-up.
#include "Zelvo/Qml/AppInitializer.h"

#include "AppUtils/Qml/ResourceBundles.h"
#include "Base/NetworkReachability.h"
#include "Feedback/Advertisement.h"
#include "Feedback/User.h"
#include "Recommendation/RecommendationService.h"
#include "Zelvo/ApplicationLinks.h"

namespace Zelvo::Qml {
namespace {
// The one host handed to the reachability service when the singletons are initialised.
constexpr char instagramSite[] = "https://www.instagram.com";
}

void initZelvoResources()
{
    // Each bundle's Qt resource initialiser is passed in, so its qrc: files are available before
    // the import paths below point into them.
    AppUtils::Qml::registerBundles({qInitResources_AppUtilsQml, qInitResources_NotificationQml,
                                    qInitResources_MarloImg, qInitResources_MarloQml, qInitResources_ZelvoQml,
                                    qInitResources_ZelvoGui, qInitResources_ZelvoImg});
}

void AppInitializer::initZelvoDialog()
{
    for (const char* path : {"qrc:/AppUtils/Qml", "qrc:/notification/Gui", "qrc:/Marlo/Qml", "qrc:/zelvobase/Qml"})
        Mvvm::Qml::Dialog::addImportPath(QString::fromLatin1(path));
    // Every dialog's QML gets the design kit's Theme.qml as the context property themeContext.
    Mvvm::Qml::Dialog::addQmlComponentContextProperty(QStringLiteral("themeContext"),
                                                      QStringLiteral("qrc:/Marlo/Qml/orvane/gui/marlo/Theme.qml"));
}

void AppInitializer::initSpecificLogging()
{
    initZelvoAppLogging();
}

void AppInitializer::beforeSpecificQmlApplicationCreated()
{
    beforeSpecificZelvoApplicationCreated();
}

void AppInitializer::initSpecificSingletons()
{
    const QString version = reportedVersion();
    // Reachability is watched only for the Instagram site, through the shared HTTP context.
    Base::SafeSingletonWithArgs<Base::NetworkReachability>::initialize(
        httpContext, QStringList{QString::fromLatin1(instagramSite)});
    // When the installed links are not the family's, links is null and the advertisement service
    // is given "" for its address.
    Zelvo::ApplicationLinks* links = Zelvo::ApplicationLinks::instance();
    Base::SafeSingletonWithArgs<Feedback::Advertisement>::initialize(
        httpContext, desc.messagesId, desc.applicationVersion, links ? links->webAdvertisementUrl() : QString());
    Recommendation::RecommendationService::initialize(requestsPool, Feedback::User::identifier(),
                                                      desc.applicationName, version);
    // The product's singletons are created last, after the family's services they may depend on.
    initZelvoAppSingletons();
}

void AppInitializer::initSpecificQmlResources()
{
    // The family's bundles are registered first, then the dialog import paths and theme, then the
    // product's own resources.
    initZelvoResources();
    initZelvoDialog();
    initZelvoAppResources();
}

} // namespace Zelvo::Qml
