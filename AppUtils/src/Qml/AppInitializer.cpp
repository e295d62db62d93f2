// AppUtils::Qml::AppInitializer: the QML layer of the start-up.
#include "AppUtils/Qml/AppInitializer.h"

#include "AppUtils/Qml/MainViewModel.h"
#include "AppUtils/Qml/ResourceBundles.h"
#include "Base/Application.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "SoftwareUpdate/Manager.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

namespace AppUtils::Qml {

// The shared start-up gets the description, the HTTP context and the pool; the dialog helper
// starts in the default directory.
AppInitializer::AppInitializer(const QString& mainQmlUrl, const ApplicationDesc& desc,
                               orvane::http::HttpApplicationContext& httpContext,
                               const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool,
                               const QString& defaultDirectory)
    : AppUtils::AppInitializer(desc, httpContext, requestsPool), mainQmlUrl(mainQmlUrl), dialog(defaultDirectory)
{
}

AppInitializer::~AppInitializer() = default;

void initBaseResources()
{
    // registerBundles skips null initialisers and runs the rest in this order.
    registerBundles({qInitResources_baseqml, qInitResources_GuiQml});
}

void AppInitializer::initBaseDialog()
{
    // Dialogs can then resolve QML imports from the base and gui resource trees.
    Mvvm::Qml::Dialog::addImportPath(QStringLiteral("qrc:/base/qml"));
    Mvvm::Qml::Dialog::addImportPath(QStringLiteral("qrc:/gui/qml"));
}

QList<QCommandLineOption> AppInitializer::specificCmdOptions() const
{
    return specificQmlAppCmdOptions();
}

void AppInitializer::beforeSpecificApplicationCreated()
{
    // Turns on the scene graph's general messages and silences the colour-profile ones.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.scenegraph.general=true\nqt.gui.icc=false"));
    // Qt requires the rounding policy before the application object exists. PassThrough keeps a
    // fractional factor such as 1.5 instead of rounding it to 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    beforeSpecificQmlApplicationCreated();
}

void AppInitializer::initSpecificResources()
{
    // Base bundles come first, then their import paths, then the product's own resources.
    initBaseResources();
    initBaseDialog();
    initSpecificQmlResources();
}

int AppInitializer::runApp(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                           std::unique_ptr<Feedback::MessageCenter> messageCenter,
                           std::unique_ptr<Feedback::NewsCenter> newsCenter)
{
    // The view model is owned here for the whole run. The dialog and the alert connection only
    // borrow it.
    std::unique_ptr<MainViewModel> viewModel(
        initMainViewModel(updateManager, std::move(messageCenter), std::move(newsCenter)));
    dialog.showDialog(mainQmlUrl, viewModel.get(), Mvvm::Qml::Dialog::MainWindow, nullptr, startHidden);
    // Messages from later launches of the application reach the view model as alerts.
    QObject::connect(application.get(), &Base::Application::messageAvailable, viewModel.get(),
                     &MainViewModel::receiveAlert);
    checkAgreement();
    const int result = QApplication::exec();
    // The loop may end with windows still open (a declined agreement, the
    // updater's quit): their bindings must not outlive the view model.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // Only Quick windows are deleted; any other top-level window is left alone.
    for (QWindow* window : windows)
        if (qobject_cast<QQuickWindow*>(window))
            delete window;
    // Nothing of the view-model tree outlives the event loop.
    viewModel.reset();
    return result;
}

} // namespace AppUtils::Qml
