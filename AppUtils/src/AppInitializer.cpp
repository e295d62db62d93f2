// AppUtils::AppInitializer: the fixed start-up order and its hooks.
#include "AppUtils/AppInitializer.h"
#include "AppUtils/PoolRequestRunner.h"

#include "Agreement/Manager.h"
#include "Base/Application.h"
#include "Base/CrashDump.h"
#include "Base/FileSystem.h"
#include "Base/Log.h"
#include "Base/MoveToApplications.h"
#include "Base/Platform.h"
#include "Feedback/ABTesting.h"
#include "Feedback/Affiliate.h"
#include "Feedback/Analytics.h"
#include "Feedback/ApplicationFinder.h"
#include "Feedback/Links.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Feedback/RunLogger.h"
#include "Feedback/UrlParams.h"
#include "Feedback/User.h"
#include "Gui/Translator.h"
#include "SoftwareUpdate/Installer.h"
#include "SoftwareUpdate/InstallerController.h"
#include "SoftwareUpdate/Manager.h"
#include "SoftwareUpdate/ManagerController.h"
#include "SoftwareUpdate/Parameters.h"
#include "orvane/log.h"
#include "orvane/orv_log.h"

#include <QDir>
#include <QFont>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>

namespace AppUtils {

// Each of the five base options has a short and a long name and takes one value. They are listed
// after the layer's own options, so a layer that reuses one of these names is met first.
const QCommandLineOption AppInitializer::messagesOption(
    {QStringLiteral("m"), QStringLiteral("messages")}, QStringLiteral("Path to messages xml."), QStringLiteral("path"));
const QCommandLineOption AppInitializer::appcastOption(
    {QStringLiteral("a"), QStringLiteral("appcast")}, QStringLiteral("Path to appcast xml."), QStringLiteral("path"));
const QCommandLineOption AppInitializer::localeOption({QStringLiteral("l"), QStringLiteral("locale")},
                                                      QStringLiteral("Change app locale: 'en', 'de', 'fr' etc."),
                                                      QStringLiteral("locale"));
const QCommandLineOption AppInitializer::logOption({QStringLiteral("lg"), QStringLiteral("log")},
                                                   QStringLiteral("Enable additional logging sources"),
                                                   QStringLiteral("log sources"));
const QCommandLineOption AppInitializer::newsUrlOption(
    {QStringLiteral("n"), QStringLiteral("news")}, QStringLiteral("Path to news json."), QStringLiteral("path"));

namespace {

// How long a later launch waits for the running instance to take its
// arguments; the instance looks once a second.
constexpr int handOverWaitMs = 15000;

// Built on first use and shared by every call. The order here is the order they follow the layer's
// options.
const QList<QCommandLineOption>& baseOptions()
{
    static const QList<QCommandLineOption> options{AppInitializer::messagesOption, AppInitializer::appcastOption,
                                                   AppInitializer::localeOption, AppInitializer::logOption,
                                                   AppInitializer::newsUrlOption};
    return options;
}

// The option's value when given, else the product's link.
QString optionOr(const QCommandLineParser& parser, const QCommandLineOption& option, const QString& link)
{
    return parser.isSet(option) ? parser.value(option) : link;
}

} // namespace

AppInitializer::AppInitializer(const ApplicationDesc& desc, orvane::http::HttpApplicationContext& httpContext,
                               const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool)
    : desc(desc), httpContext(httpContext), requestsPool(requestsPool)
{
}

// The body runs before any member is destroyed, so the parser and desc still exist while these are
// released one after another.
AppInitializer::~AppInitializer()
{
    updateParameters.reset();
    crashAttachments.clear();
    requestsPool.reset();
    // Last: its destruction runs the post-routines that delete the singletons.
    application.reset();
}

QList<QCommandLineOption> AppInitializer::cmdOptions() const
{
    return specificCmdOptions() + baseOptions();
}

// parseArgs must come before beforeApplicationCreated, because the high-DPI attributes have to be
// set before the application object exists. The installer flag also decides whether the app is
// moved to the Applications folder.
int AppInitializer::run(int& argc, char** argv)
{
    if (Base::Platform::macVersion() >= Base::Platform::Mac10_9)
        QFont::insertSubstitution(QStringLiteral(".Lucida Grande UI"), QStringLiteral("Lucida Grande"));
    const QStringList arguments = Base::Application::argumentList(argc, argv);
    parseArgs(arguments);
    const bool installerRun = updateParameters->isInstall();
    if (!installerRun)
        Base::OSX::MoveToApplicationsFolderIfNecessary();
    beforeApplicationCreated();
    // Drops any earlier application object first, so two never exist at once.
    application.reset();
    application = std::make_unique<Base::Application>(argc, argv);
    setApplicationParams();
    initLogging();
    initCrashReporting();
    // Without -l, parser.value gives an empty locale.
    Gui::Translator::initialize(desc.translationId, parser.value(localeOption));
    // Reads the translator's current language, so it must follow Translator::initialize.
    Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(
        desc.urlParamsId, Gui::Translator::instance()->currentLanguage(), Feedback::Affiliate::identifier());
    if (updateParameters->isUpdated())
        QThread::sleep(2);   // the updated copy may still be replacing the old one's files
    application->initialize(desc.singleInstanceKey, true);
    if (!installerRun && application->isRunning()) {
        // All arguments are joined with single spaces into one message. For example, the warning
        // below reports 15000 / 1000 = 15 s.
        switch (application->handOver(arguments.join(QLatin1Char(' ')), handOverWaitMs)) {
        case Base::Application::HandOver::Delivered:
            Base::Log::info(QStringLiteral("Another instance is running: it took this start's arguments"));
            return 0;
        case Base::Application::HandOver::NoAnswer:
            Base::Log::warning(QStringLiteral("Another instance is running but took no arguments within %1 s")
                                   .arg(handOverWaitMs / 1000));
            return 1;
        case Base::Application::HandOver::OwnerGone:
            Base::Log::info(QStringLiteral("The running instance ended before it took the arguments: this one "
                                           "goes on in its place"));
            break;
        }
    }
    // Only a launch that did not hand over reaches this point. A second instance that exits above
    // never creates the analytics or agreement services and never records a launch.
    initSingletons();
    initResources();
    return installerRun ? runUpdate() : runNormal();
}

void AppInitializer::parseArgs(const QStringList& arguments)
{
    // parse, unlike process, neither prints help nor exits on -h or -v; it only records them.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(cmdOptions());
    // Unknown options and missing values are harmless: the result is ignored.
    (void)parser.parse(arguments);
    // The updater reads the raw argument list itself, independent of the parser.
    updateParameters = QSharedPointer<SoftwareUpdate::Parameters>::create(arguments);
}

void AppInitializer::beforeApplicationCreated()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Turns off the "qt.gui.icc" logging category.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.icc=false"));
    beforeSpecificApplicationCreated();
}

void AppInitializer::setApplicationParams()
{
    // These names choose the AppLocalDataLocation folder that dataFolder returns. They must be set
    // before crash reporting and any log that lives in the data folder.
    QCoreApplication::setOrganizationName(desc.organizationName);
    QCoreApplication::setApplicationName(desc.applicationName);
    QCoreApplication::setApplicationVersion(desc.applicationVersion);
}

void AppInitializer::initLogging()
{
    // Attached first, so "app.log" can never be replaced later. initSpecificLogging runs before
    // initCrashReporting, so attachments it adds still reach the crash handler.
    Base::Log::initialize(logSources());
    addCrashAttachment(QStringLiteral("app.log"), Base::Log::logFile());
    initSpecificLogging();
}

void AppInitializer::initCrashReporting()
{
    // The crash database sits beside the data folder. For example, ".../Org/App" gives
    // ".../Org/App/../crashdb". Without the Links service, the server URL is empty.
    const QString database = dataFolder() + QStringLiteral("/../crashdb");
    Feedback::Links* links = Feedback::Links::instance();
    // A snapshot of the attachments at this moment. Names added later stay only in
    // crashAttachments.
    Base::CrashDump::Attachments attachments(crashAttachments.begin(), crashAttachments.end());
    Base::CrashDump::init(database, links ? links->crashServerUrl() : QString(), attachments);
    // Settings are fetched through the request pool only when one was given; otherwise the runner
    // is null.
    Base::CrashDump::updateSettings(
        requestsPool ? QSharedPointer<Base::RequestRunner>(new PoolRequestRunner(requestsPool)) : nullptr,
        links ? links->crashSettingsUrl() : QString());
}

void AppInitializer::initSingletons()
{
    const bool installerRun = updateParameters->isInstall();
    // Analytics reports reportedVersion, so a version suffix shows up there. The RunLogger gets
    // !isUpdated, so the first start after an update is marked differently. An installer run is
    // not recorded as an app launch.
    Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(
        requestsPool, QString(), Feedback::User::identifier(), desc.applicationName, reportedVersion(),
        Feedback::Analytics::Backends(Feedback::Analytics::OrvaneBackend));
    Base::SafeSingletonWithArgs<Feedback::ABTesting>::initialize(-1);
    Base::SafeSingletonWithArgs<Agreement::Manager>::initialize(desc.updateId, QStringLiteral("eula"), 1u);
    Feedback::RunLogger::initialize(!updateParameters->isUpdated(), true);
    if (!installerRun)
        Feedback::ApplicationFinder::commitAppLaunch();
    initSpecificSingletons();
}

void AppInitializer::initResources()
{
    // Only an application folder's own PlugIns, never whatever lies one up.
    const QDir plugIns(QCoreApplication::applicationDirPath() + QStringLiteral("/../PlugIns"));
    if (plugIns.exists())
        QCoreApplication::addLibraryPath(plugIns.absolutePath());
    initSpecificResources();
}

int AppInitializer::runUpdate()
{
    Feedback::Links* links = Feedback::Links::instance();
    auto installer = QSharedPointer<SoftwareUpdate::Installer>::create(updateParameters, desc.installerGuid);
    // Queued: a quit requested during install(), before exec starts, becomes a posted event that
    // the loop handles. A direct call to quit before exec would have no effect.
    QObject::connect(installer.data(), &SoftwareUpdate::Installer::quitRequested, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    auto controller = std::make_unique<SoftwareUpdate::InstallerController>(
        installer, links ? links->webUrl() : QString(), links ? links->mailSupport() : QString());
    installer->install();
    const int result = QApplication::exec();
    // The controller is released while the application object still exists; that object is
    // destroyed only in the destructor.
    controller.reset();
    return result;
}

int AppInitializer::runNormal()
{
    Feedback::Links* links = Feedback::Links::instance();
    // Reads one Links getter through a member pointer, giving an empty string when the Links
    // service is absent.
    const auto link = [links](QString (Feedback::Links::*get)() const) { return links ? (links->*get)() : QString(); };
    // -a replaces the download feed address, -m the message feed and -n the news feed.
    auto manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        desc.updateId, desc.applicationName, desc.applicationVersion,
        optionOr(parser, appcastOption, link(&Feedback::Links::downloadXmlUrl)), httpContext, requestsPool);
    // The run count comes from RunLogger, which initSingletons sets up first.
    auto messageCenter = std::make_unique<Feedback::MessageCenter>(
        requestsPool, Feedback::MessageCenterLaunchParams{
                          optionOr(parser, messagesOption, link(&Feedback::Links::webMessagesUrl)), desc.messagesId,
                          desc.applicationVersion, Base::Platform::platform(), Feedback::RunLogger::runCount()});
    // Every update is offered to the user; none installs silently.
    manager->setAutoUpdateAvailable(false);
    auto newsCenter = std::make_unique<Feedback::NewsCenter>(
        requestsPool, optionOr(parser, newsUrlOption, link(&Feedback::Links::webNewsUrl)));
    auto controller = std::make_unique<SoftwareUpdate::ManagerController>(manager, link(&Feedback::Links::webUrl),
                                                                          link(&Feedback::Links::mailSupport));
    // runApp takes ownership of both centres. The controller stays alive for the whole event loop
    // and is released only after it returns.
    const int result = runApp(manager, std::move(messageCenter), std::move(newsCenter));
    controller.reset();
    return result;
}

QStringList AppInitializer::logSources() const
{
    // For example, "-lg net;;ui" gives ["net", "", "ui"].
    return parser.value(logOption).split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

void AppInitializer::checkAgreement()
{
    // The lambda captures nothing, so it does not depend on this object. When the Agreement
    // service is absent, the check is skipped and the app keeps running.
    QTimer::singleShot(100, Qt::PreciseTimer, [] {
        Agreement::Manager* agreement = Agreement::Manager::instance();
        if (agreement && !agreement->validate())
            QCoreApplication::quit();
    });
}

void AppInitializer::initORVlog()
{
    // The folder path is passed in the local 8-bit encoding.
    orvane::Logging::initialize(dataFolder().toLocal8Bit().toStdString());
    addCrashAttachment(QStringLiteral("orvlog.log"), QString::fromStdString(orvane::Logging::logFile()));
}

boost::shared_ptr<orvane::Log> AppInitializer::initSdkLog(const std::wstring& fileName)
{
    // The attachment path is recorded before the log object is created.
    const boost::filesystem::path path = boost::filesystem::path(dataFolder().toStdWString()) / fileName;
    addCrashAttachment(QStringLiteral("sdk.log"), QString::fromStdWString(path.wstring()));
    return boost::make_shared<orvane::Log>(path.wstring());
}

QString AppInitializer::reportedVersion() const
{
    // For example, version "2.1" with suffix "beta" gives "2.1/beta"; with an empty suffix it
    // stays "2.1".
    return desc.versionSuffix.isEmpty() ? desc.applicationVersion
                                        : desc.applicationVersion + QLatin1Char('/') + desc.versionSuffix;
}

QString AppInitializer::dataFolder()
{
    return Base::FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true);
}

void AppInitializer::addCrashAttachment(const QString& name, const QString& path)
{
    // emplace leaves an existing key alone. A second initSdkLog with another file name keeps the
    // first path under "sdk.log".
    crashAttachments.emplace(name, path);
}

} // namespace AppUtils
