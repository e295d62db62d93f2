#pragma once
// AppUtils::AppInitializer: the layered start-up. `run` performs the whole
// start in a fixed order (command line, application object, logs, crash
// reporting, language, link parameters, single instance, service singletons,
// plug-in path, installer or normal run) and calls virtual hooks at fixed
// points that the QML, family and product layers fill in. Not a QObject.
#include "AppUtils/ApplicationDesc.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <unordered_map>

namespace orvane {
class Log;
}
namespace orvane::http {
class HttpApplicationContext;
class HttpRequestsPool;
} // namespace orvane::http
namespace Base {
class Application;
}
namespace Feedback {
class MessageCenter;
class NewsCenter;
} // namespace Feedback
namespace SoftwareUpdate {
class Manager;
class Parameters;
} // namespace SoftwareUpdate

namespace AppUtils {

class AppInitializer {
public:
    AppInitializer(const ApplicationDesc& desc, orvane::http::HttpApplicationContext& httpContext,
                   const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool);
    virtual ~AppInitializer();
    AppInitializer(const AppInitializer&) = delete;
    AppInitializer& operator=(const AppInitializer&) = delete;

    // The whole run; its result is the process exit code. Called once.
    int run(int& argc, char** argv);

    static const QCommandLineOption messagesOption;
    static const QCommandLineOption appcastOption;
    static const QCommandLineOption localeOption;
    static const QCommandLineOption logOption;
    static const QCommandLineOption newsUrlOption;

protected:
    struct TextHash {
        size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };

    virtual QList<QCommandLineOption> specificCmdOptions() const = 0;
    virtual void beforeSpecificApplicationCreated() = 0;
    virtual void initSpecificLogging() {}
    virtual void initSpecificSingletons() = 0;
    virtual void initSpecificResources() = 0;
    virtual int runApp(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                       std::unique_ptr<Feedback::MessageCenter> messageCenter,
                       std::unique_ptr<Feedback::NewsCenter> newsCenter) = 0;

    // The end-user agreement is asked 100 ms after the event loop starts;
    // declining it quits the loop.
    void checkAgreement();
    // The short-record log in the data folder, attached as "orvlog.log".
    void initORVlog();
    // The SDK text log `fileName` in the data folder, attached as "sdk.log".
    boost::shared_ptr<orvane::Log> initSdkLog(const std::wstring& fileName);

    // The version analytics and statistics report: version["/" + suffix].
    QString reportedVersion() const;
    // Writable application data folder, created when missing.
    static QString dataFolder();
    // The "log" value split at ";", empty parts kept: without the option, one
    // empty item.
    QStringList logSources() const;
    // The layer's options followed by the five of the base.
    QList<QCommandLineOption> cmdOptions() const;

    std::unique_ptr<Base::Application> application;
    const ApplicationDesc desc;
    orvane::http::HttpApplicationContext& httpContext;
    QSharedPointer<orvane::http::HttpRequestsPool> requestsPool;
    QCommandLineParser parser;
    std::unordered_map<QString, QString, TextHash> crashAttachments;
    QSharedPointer<SoftwareUpdate::Parameters> updateParameters;
    bool startHidden = false;

private:
    void parseArgs(const QStringList& arguments);
    void beforeApplicationCreated();
    void setApplicationParams();
    void initLogging();
    void initCrashReporting();
    void initSingletons();
    void initResources();
    int runUpdate();
    int runNormal();
    // First insert wins: an attachment recorded once is never replaced.
    void addCrashAttachment(const QString& name, const QString& path);
};

} // namespace AppUtils
