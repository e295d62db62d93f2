// startup_probe: the product's start-up chain with every hook recorded. Each
// line on standard output is one event ("hook <name>", "state <name> ...",
// "alert ...", "ready", "viewModelDeleted", "runAppReturned", "exit <code>"),
// so a test reads the exact order of one real start.
//
// PROBE_QUIT=ready    quit once the main view is loaded and inspected
// PROBE_QUIT=alert    quit after the first alert from a second launch
// PROBE_VERSION_SUFFIX the description's version suffix
#include "AppUtils/Qml/MainViewModel.h"
#include "Base/Application.h"
#include "Feedback/Analytics.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Framory/AppInitializer.h"
#include "Framory/Product.h"
#include "Mvvm/Qml/Dialog.h"
#include "SoftwareUpdate/Manager.h"
#include "orvane/http/http_context.h"
#include "orvane/orvane_initialize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

// Qt 5.15's offscreen platform never deletes the screen it creates.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this newline-separated list at exit. Each entry is a pattern matched
    // against the allocation stack of a leak. Matching leaks are left out of the report, so the
    // offscreen screen objects do not fail a sanitized run.
    return "leak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\nleak:libqoffscreen.so\n";
}

namespace {

// Started first thing in main. Every elapsed() printed by the claim hooks is therefore
// milliseconds since the process began, and the update test subtracts one such value from the
// other.
QElapsedTimer sinceStart;

// Every event goes through here. The flush after each line matters because tests read the output
// while the process still runs, for example waiting for "ready" before starting a second launch.
// Without the flush, lines could sit in the stdout buffer of a piped process, or be lost when it
// is killed.
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Compares the whole variable with the moment. An unset variable gives an empty byte array, which
// matches neither "ready" nor "alert", so the process then runs until something else quits it.
bool quitOn(const char* moment)
{
    return qgetenv("PROBE_QUIT") == moment;
}

// Made by initMainViewModel in place of the plain main view model. It passes the three services
// and an empty string to the base, and logs each alert and its own destruction.
class RecordingViewModel : public AppUtils::Qml::MainViewModel {
public:
    RecordingViewModel(const QSharedPointer<SoftwareUpdate::Manager>& manager,
                       std::unique_ptr<Feedback::MessageCenter> messages, std::unique_ptr<Feedback::NewsCenter> news)
        : MainViewModel(manager, std::move(messages), std::move(news), QString())
    {
        // On every alertTriggered it reports whether any top-level window is visible at that
        // moment; the second-launch test expects shown=1. With PROBE_QUIT=alert this is where the
        // first instance ends.
        connect(this, &MainViewModel::alertTriggered, [] {
            bool shown = false;
            // Once one visible window is found, the || stops calling isVisible on the rest.
            for (QWindow* window : QGuiApplication::topLevelWindows())
                shown = shown || window->isVisible();
            say(QStringLiteral("alert triggered shown=%1").arg(shown));
            if (quitOn("alert"))
                QCoreApplication::quit();
        });
    }
    // The start-up test requires this line before "runAppReturned", which shows the model is
    // destroyed inside the base runApp.
    ~RecordingViewModel() override { say(QStringLiteral("viewModelDeleted")); }

protected:
    // Replaces the base handling with a log line. In the second-launch test the message is the
    // second process's program path followed by its arguments, each separated by a space.
    void processAlert(const QString& message) override { say(QStringLiteral("alert process ") + message); }
};

// Each override prints "hook <name>" before calling the base version, so the printed sequence is
// exactly the order in which the base initializer calls its hooks. The test compares that sequence
// with a fixed list.
class RecordingInitializer : public Framory::AppInitializer {
public:
    using Framory::AppInitializer::AppInitializer;

protected:
    QList<QCommandLineOption> specificCmdOptions() const override
    {
        say(QStringLiteral("hook specificCmdOptions"));
        return Framory::AppInitializer::specificCmdOptions();
    }
    QList<QCommandLineOption> specificQmlAppCmdOptions() const override
    {
        say(QStringLiteral("hook specificQmlAppCmdOptions"));
        return Framory::AppInitializer::specificQmlAppCmdOptions();
    }
    void beforeSpecificApplicationCreated() override
    {
        // A bool passed to arg() prints as 0 or 1. The test expects app=0, meaning this hook runs
        // before any application object exists.
        say(QStringLiteral("hook beforeSpecificApplicationCreated app=%1").arg(QCoreApplication::instance() != nullptr));
        Framory::AppInitializer::beforeSpecificApplicationCreated();
    }
    void beforeSpecificQmlApplicationCreated() override
    {
        say(QStringLiteral("hook beforeSpecificQmlApplicationCreated"));
        Framory::AppInitializer::beforeSpecificQmlApplicationCreated();
    }
    void beforeSpecificZelvoApplicationCreated() override
    {
        say(QStringLiteral("hook beforeSpecificZelvoApplicationCreated"));
        Framory::AppInitializer::beforeSpecificZelvoApplicationCreated();
    }
    void initSpecificLogging() override
    {
        // Log sources are joined with '|' and followed by their count. Traced from the tests:
        // "--lg net=debug;;ui" gives "net=debug||ui items=3" because the empty middle item is
        // kept. No option gives one empty item, printed as "logSources= items=1".
        say(QStringLiteral("hook initSpecificLogging org=%1 logSources=%2")
                .arg(QCoreApplication::organizationName(), logSources().join(QLatin1Char('|')))
                + QStringLiteral(" items=%1").arg(logSources().size()));
        // Printed just before the base logging step. With --suupdated the update test expects at
        // least 2000 ms between this value and elapsedAfterClaim, so the wait falls somewhere
        // between the two hooks.
        say(QStringLiteral("state elapsedBeforeClaim %1").arg(sinceStart.elapsed()));
        Framory::AppInitializer::initSpecificLogging();
    }
    void initZelvoAppLogging() override
    {
        say(QStringLiteral("hook initZelvoAppLogging"));
        // The attachments are read after the base call so they include what it just registered.
        // The names are sorted so the line does not depend on the container's order; the test
        // expects "app.log,orvlog.log,sdk.log".
        Framory::AppInitializer::initZelvoAppLogging();
        QStringList names;
        // crashAttachments is a base member iterated as name/path pairs, and only the names go
        // into the line.
        for (const auto& [name, path] : crashAttachments)
            names << name;
        names.sort();
        say(QStringLiteral("state attachments ") + names.join(QLatin1Char(',')));
    }
    void initSpecificSingletons() override
    {
        // The singleton is checked for null before its version is read. Without it the line shows
        // analytics=0 and an empty version. The version includes the suffix, giving
        // "2.0.1.1055/mas" when PROBE_VERSION_SUFFIX=mas.
        say(QStringLiteral("hook initSpecificSingletons analytics=%1 version=%2")
                .arg(Feedback::Analytics::instance() != nullptr)
                .arg(Feedback::Analytics::instance() ? Feedback::Analytics::instance()->applicationVersion()
                                                     : QString()));
        say(QStringLiteral("state elapsedAfterClaim %1").arg(sinceStart.elapsed()));
        Framory::AppInitializer::initSpecificSingletons();
    }
    void initZelvoAppSingletons() override
    {
        say(QStringLiteral("hook initZelvoAppSingletons"));
        Framory::AppInitializer::initZelvoAppSingletons();
    }
    void initSpecificResources() override
    {
        say(QStringLiteral("hook initSpecificResources"));
        Framory::AppInitializer::initSpecificResources();
    }
    void initSpecificQmlResources() override
    {
        say(QStringLiteral("hook initSpecificQmlResources"));
        Framory::AppInitializer::initSpecificQmlResources();
    }
    void initZelvoAppResources() override
    {
        say(QStringLiteral("hook initZelvoAppResources"));
        Framory::AppInitializer::initZelvoAppResources();
    }
    int runApp(const QSharedPointer<SoftwareUpdate::Manager>& manager,
               std::unique_ptr<Feedback::MessageCenter> messages,
               std::unique_ptr<Feedback::NewsCenter> news) override
    {
        say(QStringLiteral("hook runApp"));
        // Shows the three addresses the command line produced. With no link options all three are
        // empty, giving "appcast= messages= news=".
        say(QStringLiteral("state links appcast=%1 messages=%2 news=%3")
                .arg(manager->appcastUrl(), messages->launchParams().address, news->address()));
        // Queued before the base runApp starts its event loop, so it fires only once that loop
        // dispatches events. Views without a root object are skipped there, so the state lines
        // appear only if loading has finished by then.
        QTimer::singleShot(0, [] { inspectMainView(); });
        // The services are moved into the base and not touched afterwards. "runAppReturned" is
        // printed only after the base returns, which places it after "viewModelDeleted".
        const int result = Framory::AppInitializer::runApp(manager, std::move(messages), std::move(news));
        say(QStringLiteral("runAppReturned"));
        return result;
    }
    AppUtils::Qml::MainViewModel* initMainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& manager,
                                                    std::unique_ptr<Feedback::MessageCenter> messages,
                                                    std::unique_ptr<Feedback::NewsCenter> news) override
    {
        say(QStringLiteral("hook initMainViewModel"));
        // The new model goes to the caller. Its destructor prints "viewModelDeleted" whenever the
        // caller destroys it.
        return new RecordingViewModel(manager, std::move(messages), std::move(news));
    }

private:
    // What the loaded main view sees: its engine's import paths (those the
    // host added, in order) and the theme it got.
    static void inspectMainView()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // qobject_cast gives null for any top-level window that is not a QQuickView, and such
            // windows are skipped.
            auto* view = qobject_cast<QQuickView*>(window);
            if (!view || !view->rootObject())
                continue;
            QStringList paths;
            // Only qrc:/ paths are kept, and Qt's own qrc:/qt-project.org entries are dropped.
            // prepend reverses the engine's list: if the host added base then gui, the engine
            // lists gui, base and the line reads base,gui.
            for (const QString& path : view->engine()->importPathList())
                if (path.startsWith(QLatin1String("qrc:/")) && !path.startsWith(QLatin1String("qrc:/qt-project.org")))
                    paths.prepend(path);   // the engine lists the latest first
            say(QStringLiteral("state importPaths ") + paths.join(QLatin1Char(',')));
            // The theme comes from the themeContext context property and its palette object. If
            // either is missing, primaryColor prints empty instead of failing.
            const QObject* theme = view->rootContext()->contextProperty(QStringLiteral("themeContext")).value<QObject*>();
            const QObject* palette = theme ? theme->property("palette").value<QObject*>() : nullptr;
            say(QStringLiteral("state theme primaryColor=%1")
                    .arg(palette ? palette->property("primaryColor").toString() : QString()));
            // Prints the loaded source and its visibility; the start-up test expects
            // "qrc:/Qml/Main.qml visible=1".
            say(QStringLiteral("state view %1 visible=%2").arg(view->source().toString()).arg(view->isVisible()));
        }
        // Printed even when no view matched, so a test waiting on "ready" never hangs on a missing
        // view; the state lines are then simply absent.
        say(QStringLiteral("ready"));
        if (quitOn("ready"))
            QCoreApplication::quit();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    // Started before any other work, so the elapsed values count from the start of the process.
    sinceStart.start();
    // These resources are opened before any QCoreApplication exists. Each line gives the path, the
    // first four bytes in hex (or "-" if it cannot be opened) and an application flag that the
    // test expects to be 0.
    for (const char* path : {":/audio/alert.wav", ":/profile/facedetect", ":/Qml/Main.qml", ":/Gui/Theme.qml",
                             ":/image/add-photo-placeholder-dark.png", ":/image/cross.png"}) {
        QFile file(QString::fromLatin1(path));
        say(QStringLiteral("state resource %1 %2 %3")
                .arg(QString::fromLatin1(path))
                .arg(file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.read(4).toHex()) : QStringLiteral("-"))
                .arg(QCoreApplication::instance() != nullptr));
    }
    int result = 0;
    {
        // The description is copied so the suffix can be set. An unset PROBE_VERSION_SUFFIX gives
        // an empty suffix and the plain version.
        AppUtils::ApplicationDesc desc = Framory::Product::description();
        desc.versionSuffix = qEnvironmentVariable("PROBE_VERSION_SUFFIX");
        // The library is initialized before the HTTP context is built from it.
        orvane::orvane_initialize();
        // The context is given an empty error-handler function.
        orvane::http::HttpApplicationContext httpContext{boost::function<void(boost::exception_ptr)>()};
        {
            // The inner scope destroys the initializer before the singleton check below, while the
            // HTTP context in the outer scope is still alive. The request pool passed is an empty
            // pointer.
            RecordingInitializer initializer(QString::fromLatin1(Framory::Product::mainQmlUrl), desc, httpContext,
                                             QSharedPointer<orvane::http::HttpRequestsPool>());
            // The value returned by run becomes both the "exit" line and the process exit status.
            result = initializer.run(argc, argv);
        }
        // The HTTP context is still alive here: the singletons went first.
        say(QStringLiteral("state singletonsGone=%1").arg(Feedback::Analytics::instance() == nullptr));
    }
    // Always the last event, printed after every destructor in the scopes above has run.
    say(QStringLiteral("exit %1").arg(result));
    return result;
}
