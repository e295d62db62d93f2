#pragma once
// AppUtils::Qml::AppInitializer: the start-up of a QML application. Owns the
// main window's host, registers the toolkit's QML bundles and import paths,
// and runs the main window: the main view model from initMainViewModel, the
// view in a main window, the agreement check, the event loop.
#include "AppUtils/AppInitializer.h"

#include "Mvvm/Qml/Dialog.h"

namespace AppUtils::Qml {

class MainViewModel;

class AppInitializer : public AppUtils::AppInitializer {
public:
    AppInitializer(const QString& mainQmlUrl, const ApplicationDesc& desc,
                   orvane::http::HttpApplicationContext& httpContext,
                   const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool,
                   const QString& defaultDirectory);
    ~AppInitializer() override;

    // Import paths "qrc:/base/qml" and "qrc:/gui/qml" for every window.
    static void initBaseDialog();

protected:
    QList<QCommandLineOption> specificCmdOptions() const override;
    void beforeSpecificApplicationCreated() override;
    void initSpecificResources() override;
    int runApp(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
               std::unique_ptr<Feedback::MessageCenter> messageCenter,
               std::unique_ptr<Feedback::NewsCenter> newsCenter) override;

    virtual void initSpecificQmlResources() = 0;
    virtual void beforeSpecificQmlApplicationCreated() {}
    virtual QList<QCommandLineOption> specificQmlAppCmdOptions() const { return {}; }
    // The caller owns the returned view model.
    virtual MainViewModel* initMainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                                             std::unique_ptr<Feedback::MessageCenter> messageCenter,
                                             std::unique_ptr<Feedback::NewsCenter> newsCenter) = 0;

    const QString mainQmlUrl;
    Mvvm::Qml::Dialog dialog;
};

// Registers the bundles "baseqml" and "GuiQml" (those linked in).
void initBaseResources();

} // namespace AppUtils::Qml
