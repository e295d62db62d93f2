// Starts the service set the way the application does, with the links
// configuration it finds (FRAMORY_LINKS_FILE), runs the event loop a moment
// and quits. The service set test runs it under strace.
#include "Agreement/Manager.h"
#include "AppUtils/Qml/MetaTypeInit.h"
#include "Feedback/ABTesting.h"
#include "Feedback/Advertisement.h"
#include "Feedback/Affiliate.h"
#include "Feedback/Analytics.h"
#include "Feedback/ApplicationFinder.h"
#include "Feedback/Communication.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Feedback/RunLogger.h"
#include "Feedback/UrlParams.h"
#include "Feedback/User.h"
#include "Framory/ApplicationLinks.h"
#include "Notification/Center.h"
#include "Recommendation/RecommendationService.h"
#include "SoftwareUpdate/Installer.h"
#include "SoftwareUpdate/Manager.h"
#include "SoftwareUpdate/ManagerController.h"
#include "SoftwareUpdate/Parameters.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_requests_pool.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <memory>

namespace {

// Long enough for the run logger's one-second thanks page to come due.
constexpr int kRunMs = 1500;

// Compiles a one-object QML document in a throwaway engine that imports orvane.feedback and
// orvane.notification and reads the Analytics, Communication and Center singletons into
// properties. A null create() means an import or a name did not resolve, and qFatal then aborts
// the process with the component's error text.
void loadModules()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport orvane.feedback 1.0\nimport orvane.notification 1.0\n"
                      "QtObject { property QtObject a: Analytics; property QtObject c: Communication;"
                      " property QtObject n: Center }",
                      QUrl(QStringLiteral("qrc:/probe/Services.qml")));
    // The object is declared after the engine and component, so it is destroyed before them when
    // the function returns.
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
}

} // namespace

// The HTTP context is declared outside the braces, so it outlives the QApplication and every
// service built inside them that is handed it.
int main(int argc, char** argv)
{
    orvane::http::HttpApplicationContext context;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Framory Probe"));
        QCoreApplication::setApplicationName(QStringLiteral("Framory"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1.1055"));
        // Links must be installed before the next line dereferences instance() and before any
        // service below reads a URL from it. It is cleared again only after the inner scope has
        // closed.
        Feedback::Links::reset(std::make_unique<Framory::ApplicationLinks>());
        const Feedback::Links& links = *Feedback::Links::instance();
        Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(QStringLiteral("framory"), QString(),
                                                                     Feedback::Affiliate::identifier());
        // Parameters are parsed from the application's own arguments. The installer case of the
        // service set test passes a --suinstall argument and expects this process to exit with 0.
        const auto parameters = QSharedPointer<SoftwareUpdate::Parameters>::create(app.arguments());
        if (parameters->isInstall()) {
            const auto installer = QSharedPointer<SoftwareUpdate::Installer>::create(parameters, QStringLiteral("guid"));
            // Queued, so quit() runs from inside the event loop even when quitRequested is emitted
            // during install(), before exec() has started that loop.
            QObject::connect(installer.data(), &SoftwareUpdate::Installer::quitRequested, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            installer->install();
            return app.exec();
        }

        // A working pool: a configured collector or server would be contacted.
        const auto pool = QSharedPointer<orvane::http::HttpRequestsPool>::create(context, 20);
        // Analytics, Recommendation, the update Manager, MessageCenter and NewsCenter are all
        // given the same request pool.
        Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(
            pool, QString(), Feedback::User::identifier(), QCoreApplication::applicationName(),
            QCoreApplication::applicationVersion(), Feedback::Analytics::OrvaneBackend);
        Base::SafeSingletonWithArgs<Feedback::ABTesting>::initialize(-1);
        Base::SafeSingletonWithArgs<Agreement::Manager>::initialize(QStringLiteral("framory"), QStringLiteral("eula"));
        // The first argument is the negation of isUpdated(), so a run made right after an update
        // passes false. RunLogger must be initialized before MessageCenter is built below, because
        // that reads runCount().
        Feedback::RunLogger::initialize(!parameters->isUpdated(), true);
        Feedback::ApplicationFinder::commitAppLaunch();
        Base::SafeSingletonWithArgs<Feedback::Advertisement>::initialize(
            context, QStringLiteral("slideshow"), QCoreApplication::applicationVersion(),
            Framory::ApplicationLinks::instance()->webAdvertisementUrl());
        Recommendation::RecommendationService::initialize(pool, Feedback::User::identifier(),
                                                           QCoreApplication::applicationName(),
                                                           QCoreApplication::applicationVersion());

        // Auto-update is switched off before check(true) is called further down.
        auto manager = QSharedPointer<SoftwareUpdate::Manager>::create(
            QStringLiteral("framory"), QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
            links.downloadXmlUrl(), context, pool);
        manager->setAutoUpdateAvailable(false);
        // These stack objects are destroyed in reverse order when the scope closes: controller,
        // news, then messages, then manager and pool, and finally the QApplication.
        Feedback::MessageCenter messages(pool, {links.webMessagesUrl(), QStringLiteral("slideshow"),
                                                  QCoreApplication::applicationVersion(),
                                                  QStringLiteral("linux-64"), Feedback::RunLogger::runCount()});
        Feedback::NewsCenter news(pool, links.webNewsUrl());
        SoftwareUpdate::ManagerController controller(manager, links.webUrl(), links.mailSupport());

        // Each service is only started here; its work runs in the event loop that exec() starts
        // below.
        messages.start();
        news.update();
        manager->check(true);
        Feedback::Advertisement::instance()->retreive();
        // Called only to create the notification center before loadModules() reads it as Center.
        Notification::Center::instance();
        loadModules();
        // A refused agreement returns 1 before the event loop runs, and the test's exit-code check
        // fails.
        if (!Agreement::Manager::instance()->validate())
            return 1;
        Feedback::Communication::leaveFeedback();
        Feedback::Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
        Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Completed"), QString(), boost::none,
                                      {}, false);
        Recommendation::RecommendationService::instance().setStatisticsSendingEnabled(true);
        // Probe is a local event type whose parameters() yield one pair, probe=1. Statistics
        // sending is enabled on the line before it is sent.
        struct Probe : Recommendation::EventBase {
            Recommendation::Parameters parameters() const override { return {{"probe", "1"}}; }
        };
        Recommendation::RecommendationService::instance().sendEvent(Probe());

        // The loop runs for kRunMs, 1500 ms, and then quits with code 0 unless something else ends
        // it first.
        QTimer::singleShot(kRunMs, &app, &QCoreApplication::quit);
        const int code = app.exec();
        if (code != 0)
            return code;
    }
    // Runs only after the QApplication and every service in the scope have been destroyed.
    Feedback::Links::reset(nullptr);
    return 0;
}
