// Framory::AppInitializer: the product's start-up layer.
#include "Framory/AppInitializer.h"

#include "Base/FileSystem.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Framory/ApplicationLinks.h"
#include "Framory/FirstFrameReport.h"
#include "ViewModel/Main.h"
#include "orvane/log.h"

#include <QStandardPaths>

#include <boost/format.hpp>

// Outside any namespace: Q_INIT_RESOURCE declares the bundle's function in
// the namespace it is used in. The product's bundles live in a static
// library; this object keeps them in the program and registers them before
// main runs.
static void initProductBundles()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(Audio);
    Q_INIT_RESOURCE(profile);
}

namespace {
const struct ProductBundles {
    ProductBundles() { initProductBundles(); }
} productBundles;
} // namespace

namespace Framory {

AppInitializer::AppInitializer(const QString& mainQmlUrl, const AppUtils::ApplicationDesc& desc,
                               orvane::http::HttpApplicationContext& httpContext,
                               const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool)
    : Zelvo::Qml::AppInitializer(mainQmlUrl, desc, httpContext, requestsPool,
                                 Base::FileSystem::location(QStandardPaths::PicturesLocation, false, false))
{
    // In place before run asks for the crash-reporting addresses.
    Feedback::Links::reset(std::make_unique<ApplicationLinks>());
}

AppInitializer::~AppInitializer()
{
    sdkLog.reset();
}

void AppInitializer::initSlideshowDialog()
{
    Mvvm::Qml::Dialog::addQmlComponentContextProperty(QStringLiteral("themeContext"),
                                                      QStringLiteral("qrc:/Gui/Theme.qml"));
}

void AppInitializer::initZelvoAppResources()
{
    initSlideshowDialog();
}

void AppInitializer::initZelvoAppLogging()
{
    initORVlog();
    // log_20201231_23-59-59UTC.log: one file per second of start.
    const std::string name = (boost::format("log_%1%.log") % orvane::Log::formatDateTime()).str();
    sdkLog = initSdkLog(std::wstring(name.begin(), name.end()));
}

AppUtils::Qml::MainViewModel*
AppInitializer::initMainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                                  std::unique_ptr<Feedback::MessageCenter> messageCenter,
                                  std::unique_ptr<Feedback::NewsCenter> newsCenter)
{
    // The main window is shown right after this.
    FirstFrameReport::installIfRequested();
    return new ViewModel::Main(sdkLog, requestsPool, updateManager, std::move(messageCenter), std::move(newsCenter));
}

} // namespace Framory
