#pragma once
// Framory::AppInitializer: the product's start-up layer. Installs the
// product's links, starts the short-record and SDK logs, gives the views the
// product theme and creates the main view model.
#include "Zelvo/Qml/AppInitializer.h"

namespace Framory {

class AppInitializer : public Zelvo::Qml::AppInitializer {
public:
    AppInitializer(const QString& mainQmlUrl, const AppUtils::ApplicationDesc& desc,
                   orvane::http::HttpApplicationContext& httpContext,
                   const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool);
    ~AppInitializer() override;

    // "themeContext" = the product theme, over the design kit's.
    static void initSlideshowDialog();

protected:
    AppUtils::Qml::MainViewModel* initMainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                                                    std::unique_ptr<Feedback::MessageCenter> messageCenter,
                                                    std::unique_ptr<Feedback::NewsCenter> newsCenter) override;
    void initZelvoAppResources() override;
    void initZelvoAppLogging() override;

    boost::shared_ptr<orvane::Log> sdkLog;
};

} // namespace Framory
