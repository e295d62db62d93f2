// Base::CrashDump: database, fatal-signal report, crash handler start and
// the crash settings document.
#include "Base/CrashDump.h"

#include "Base/Linux/CrashDatabase.h"
#include "Base/Linux/FatalSignalReport.h"
#include "Base/Log.h"
#include "Base/RequestRunner.h"
#include "orvane/json.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <boost/exception/diagnostic_information.hpp>

#include <memory>

namespace Base {
namespace {

constexpr char channel[] = "CrashDump";
constexpr char handlerName[] = "crashpad_handler";
constexpr char serverUrlKey[] = "Crash/ServerUrl";
constexpr char appVersionKeyKey[] = "Crash/AppVersionKey";
constexpr char sendAttachmentsKey[] = "Crash/SendCrashAttachments";
constexpr char defaultVersionKey[] = "sentry[release]";

// Process-wide state shared by init and numberOfCrashes; the flags make opening the database and
// counting its reports happen once, even across repeated init calls.
struct State {
    bool databaseOpened = false;
    std::unique_ptr<Linux::CrashDatabase> database;
    bool reportsCounted = false;
    int reports = 0;
};

State& state()
{
    static State s;
    return s;
}

// Reports leave the machine only to an https address.
bool isSecureAddress(const QString& address)
{
    // Empty text, any scheme but https, or an empty host yields false, so such an address is
    // neither stored nor used for uploads.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString handlerFolder()
{
    const QByteArray fromEnvironment = qgetenv("CRASHPAD_PATH");
    // A CRASHPAD_PATH that is set but empty gives an empty folder, so the handler is looked for at
    // /crashpad_handler; when unset, the Helpers folder beside the application folder is used.
    if (qEnvironmentVariableIsSet("CRASHPAD_PATH"))
        return QFile::decodeName(fromEnvironment);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Helpers/");
}

void startHandler(const QString& folder, const QString& databaseFolder, const QString& uploadUrl,
                  const QStringList& annotations, const QStringList& attachments)
{
    const QString handler = folder + QLatin1Char('/') + QLatin1String(handlerName);
    const QString parameters = QStringLiteral(" dbPath=") + databaseFolder + QStringLiteral(" serverUrl= ") + uploadUrl;
    // A missing or non-executable handler is logged at info level, not as an error, and nothing is
    // started.
    if (!QFileInfo(handler).isExecutable()) {
        Log::info(QLatin1String(channel), QStringLiteral("No crash handler at ") + handler
                                              + QStringLiteral("; reports stay in ") + databaseFolder);
        return;
    }
    QStringList arguments{QStringLiteral("--database=") + databaseFolder,
                          QStringLiteral("--metrics-dir=") + databaseFolder};
    // An empty url, meaning no consent or no https address, leaves --url out, so the handler gets
    // no upload address.
    if (!uploadUrl.isEmpty())
        arguments << QStringLiteral("--url=") + uploadUrl;
    for (const QString& annotation : annotations)
        arguments << QStringLiteral("--annotation=") + annotation;
    for (const QString& attachment : attachments)
        arguments << QStringLiteral("--attachment=") + attachment;
    if (qEnvironmentVariableIsSet("DISABLE_CRASH_LIMITS"))
        arguments << QStringLiteral("--no-rate-limit");
    // A failed startDetached and a thrown exception are both only logged, so init returns normally
    // without a running handler.
    try {
        if (!QProcess::startDetached(handler, arguments))
            Log::error(QLatin1String(channel),
                       QStringLiteral("Failed to initialize crashpad with parameters handlerPath=") + folder + parameters);
    } catch (...) {
        Log::error(QLatin1String(channel),
                   QStringLiteral("Exception ") + QString::fromStdString(boost::current_exception_diagnostic_information())
                       + QStringLiteral(" caught while initializing crashpad with parameters handlerPath=") + folder
                       + parameters);
    }
}

void storeSettings(const RequestRunner::Response& response)
{
    // Only 2xx answers are read; any other status is logged and the stored settings stay as they
    // were.
    if (response.status < 200 || response.status > 299) {
        Log::error(QLatin1String(channel),
                   QStringLiteral("Failed to read settings: HTTP status %1").arg(response.status));
        return;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(response.body.constData(), response.body.constData() + response.body.size());
    } catch (...) {
        Log::error(QLatin1String(channel), QStringLiteral("Failed to read settings ")
                                               + QString::fromStdString(boost::current_exception_diagnostic_information()));
        return;
    }
    // A document without a crashpad object is ignored silently.
    if (!orvane::json::exists(document, "crashpad"))
        return;
    const nlohmann::json& crashpad = document["crashpad"];
    QSettings settings;
    const QString url = QString::fromStdString(orvane::json::tryGet(crashpad, "url", ""));
    // The address is checked again before storing, so a settings document cannot switch uploads to
    // a non-https address.
    if (isSecureAddress(url))
        settings.setValue(QLatin1String(serverUrlKey), url);
    else
        Log::warning(QLatin1String(channel), QStringLiteral("Crash server address refused (not https): ") + url);
    // The version key is replaced only when keys is present.
    if (orvane::json::exists(crashpad, "keys"))
        settings.setValue(QLatin1String(appVersionKeyKey),
                          QString::fromStdString(orvane::json::tryGet(crashpad["keys"], "release", "")));
}

} // namespace

void CrashDump::init(const QString& databaseFolder, const QString& serverUrl, const Attachments& attachments)
{
    State& s = state();
    // Only the first call opens the database, with its folder; later calls reuse that handle, or
    // its absence when initialize returned null, whatever folder they pass.
    if (!s.databaseOpened) {
        s.database.reset(Linux::CrashDatabase::initialize(databaseFolder));
        s.databaseOpened = true;
    }
    const bool agreed = canSendCrashAttachments() == Send;
    if (s.database) {
        // Reports already in the database at the first successful open are counted once;
        // numberOfCrashes returns this sum.
        if (!s.reportsCounted) {
            s.reports += s.database->pendingReports() + s.database->completedReports();
            s.reportsCounted = true;
        }
        // Uploads follow the current consent on every call, so an init after the choice changed
        // updates the database.
        s.database->setUploadsEnabled(agreed);
    }

    const QString folder = handlerFolder();
    Log::info(QLatin1String(channel), QStringLiteral("Starting handler at ") + folder);

    QSettings settings;
    const QString versionKey = settings.value(QLatin1String(appVersionKeyKey), QLatin1String(defaultVersionKey)).toString();
    // A server address stored from the settings document wins over the serverUrl argument.
    const QString storedUrl = settings.value(QLatin1String(serverUrlKey), serverUrl).toString();
    // Nothing is uploaded before the user agreed, and never in the clear.
    const QString uploadUrl = agreed && isSecureAddress(storedUrl) ? storedUrl : QString();

    const QStringList annotations{QStringLiteral("format=minidump"),
                                  versionKey + QLatin1Char('=') + QCoreApplication::applicationVersion()};
    QStringList attached, headerLines;
    // Each annotation becomes a header line split at its first '=': with the default key and
    // version 2.0.1, sentry[release]=2.0.1 becomes sentry[release]: 2.0.1.
    for (const QString& annotation : annotations)
        headerLines << annotation.section(QLatin1Char('='), 0, 0) + QStringLiteral(": ")
                           + annotation.section(QLatin1Char('='), 1);
    // Attachments are listed for the handler and the report only after consent; without it both
    // get none.
    if (agreed) {
        for (const auto& [name, path] : attachments) {
            attached << path;
            headerLines << QStringLiteral("attachment ") + name + QStringLiteral(": ") + path;
        }
    }

    // Skipped when no database was opened; a failure is logged, but the handler is still started
    // below.
    if (s.database
        && !Linux::FatalSignalReport::arm(s.database->newFolder(), s.database->pendingFolder(), headerLines))
        Log::error(QLatin1String(channel), QStringLiteral("Cannot prepare the crash report in ") + databaseFolder);
    startHandler(folder, databaseFolder, uploadUrl, annotations, attached);
}

void CrashDump::updateSettings(const QSharedPointer<RequestRunner>& runner, const QString& settingsUrl)
{
    // A null runner or an empty address does nothing; otherwise storeSettings handles the answer
    // whenever the request finishes.
    if (!runner || settingsUrl.isEmpty())
        return;
    runner->get(QUrl(settingsUrl), storeSettings);
}

CrashDump::SendAttachments CrashDump::canSendCrashAttachments()
{
    const QSettings settings;
    // No stored key means the user has not chosen yet, which is distinct from a stored false.
    if (!settings.contains(QLatin1String(sendAttachmentsKey)))
        return Uninitialized;
    return settings.value(QLatin1String(sendAttachmentsKey)).toBool() ? Send : DoNotSend;
}

void CrashDump::setSendCrashAttachments(SendAttachments send)
{
    if (send == canSendCrashAttachments())
        return;
    // Uninitialized writes nothing, so a stored choice remains; the signal is still emitted
    // because the requested value differed.
    if (send != Uninitialized)
        QSettings().setValue(QLatin1String(sendAttachmentsKey), send == Send);
    if (CrashDump* object = instance())
        emit object->sendCrashAttachmentsChanged();
}

int CrashDump::numberOfCrashes()
{
    // Zero until init has counted an opened database.
    return state().reports;
}

} // namespace Base
