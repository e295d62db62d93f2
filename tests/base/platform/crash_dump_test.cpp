// Base::CrashDump: the database count, the handler's arguments, a report
// written by a real fatal signal, the user's choice, the settings document.
#include "Base/CrashDump.h"
#include "Base/Log.h"
#include "Base/RequestRunner.h"

#include "probes.h"
#include "support/qt/qt_print.h"
#include "support/qt/qt_wait.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Base::CrashDump;
using framory::test::TempDir;

QString inTemp(const TempDir& dir, const char* name) { return QString::fromStdString(dir.file(name)); }

// A crash handler stand-in that writes its arguments, one per line.
QString makeHandler(const TempDir& dir)
{
    // The handler is looked for as crashpad_handler in the folder that CRASHPAD_PATH points at, so
    // it goes in a folder of its own.
    const QString folder = inTemp(dir, "helpers");
    QDir().mkpath(folder);
    const std::string record = inTemp(dir, "handler-argv").toStdString();
    // The script writes to a .tmp file and then renames it, so handlerArguments never reads a
    // record that is only half written.
    framory::test::writeFile((folder + "/crashpad_handler").toStdString(),
                             "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp'\nmv '" + record + ".tmp' '"
                                 + record + "'\n");
    // Owner read, write and execute bits are needed so the script can be started.
    QFile::setPermissions(folder + "/crashpad_handler",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Returns an empty list if no record appears within waitFor's wait. Empty lines are dropped,
// because the trailing newline would add one. The record is deleted, so the next call waits for a
// fresh handler start.
QStringList handlerArguments(const TempDir& dir)
{
    const QString record = inTemp(dir, "handler-argv");
    if (!framory::test::waitFor([&] { return QFile::exists(record); }))
        return {};
    QStringList lines = QString::fromStdString(framory::test::readFile(record.toStdString())).split('\n');
    lines.removeAll(QString());
    QFile::remove(record);
    return lines;
}

// Each report is a one-byte file named old-0.report, old-1.report and so on.
void addReports(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        framory::test::writeFile((folder + QStringLiteral("/old-%1.report").arg(i)).toStdString(), "x");
}

TEST(CrashDump, CountsReportsOnceAndStartsTheHandlerWithItsArguments)
{
    TempDir dir;
    const QString database = inTemp(dir, "crashdb");
    addReports(database + "/pending", 3);
    addReports(database + "/completed", 2);
    // Points the handler lookup at the script that records its arguments.
    qputenv("CRASHPAD_PATH", QFile::encodeName(makeHandler(dir)));
    // Set but empty still yields --no-rate-limit below, so it is the variable's presence that
    // counts.
    qputenv("DISABLE_CRASH_LIMITS", "");
    // With no AppVersionKey stored, this version is annotated under sentry[release].
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1.1055"));
    const CrashDump::Attachments logs{{QStringLiteral("app.log"), QStringLiteral("/logs/app.log")},
                                      {QStringLiteral("orvlog.log"), QStringLiteral("/logs/orv.log")}};

    // No choice made yet: no upload address, no attachment.
    CrashDump::init(database, QStringLiteral("https://crash.example/upload"), logs);
    // 3 pending plus 2 completed reports gives 5.
    EXPECT_EQ(CrashDump::numberOfCrashes(), 5);
    // With no choice made, the arguments include neither --url nor any --attachment.
    EXPECT_EQ(handlerArguments(dir),
              (QStringList{"--database=" + database, "--metrics-dir=" + database, "--annotation=format=minidump",
                           "--annotation=sentry[release]=2.0.1.1055", "--no-rate-limit"}));

    // Agreed: the https address and the log files; counted only once per process.
    qunsetenv("DISABLE_CRASH_LIMITS");
    CrashDump::setSendCrashAttachments(CrashDump::Send);
    // The stored key replaces sentry[release] in the annotation, giving rel=2.0.1.1055.
    QSettings().setValue(QStringLiteral("Crash/AppVersionKey"), QStringLiteral("rel"));
    CrashDump::init(database, QStringLiteral("https://crash.example/upload"), logs);
    EXPECT_EQ(CrashDump::numberOfCrashes(), 5);
    QStringList arguments = handlerArguments(dir);
    // The 5 fixed arguments plus one --attachment for each of the 2 logs gives 7.
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments.mid(0, 5),
              (QStringList{"--database=" + database, "--metrics-dir=" + database,
                           QStringLiteral("--url=https://crash.example/upload"), "--annotation=format=minidump",
                           "--annotation=rel=2.0.1.1055"}));
    // The order of the attachments is not fixed, so they are sorted before they are compared.
    arguments = arguments.mid(5);
    arguments.sort();
    EXPECT_EQ(arguments, (QStringList{"--attachment=/logs/app.log", "--attachment=/logs/orv.log"}));
    // The user's agreement is also written into the database's own settings file.
    EXPECT_EQ(framory::test::readFile((database + "/settings").toStdString()), "uploads_enabled=1\n");

    // Never in the clear, whoever stored the address.
    QSettings().setValue(QStringLiteral("Crash/ServerUrl"), QStringLiteral("http://crash.example/upload"));
    CrashDump::init(database, QString(), logs);
    EXPECT_FALSE(handlerArguments(dir).join(' ').contains(QStringLiteral("--url")));
    // Unset so later tests look for the handler beside the application.
    qunsetenv("CRASHPAD_PATH");
}

TEST(CrashDump, LooksForTheHandlerBesideTheApplication)
{
    TempDir dir;
    // Logging is started with no arguments so the handler lookup can be read back from the log
    // file.
    Base::Log::initialize(QStringList{});
    qunsetenv("CRASHPAD_PATH");
    CrashDump::init(inTemp(dir, "crashdb"), QString(), {});
    // The log is read only after shutdown.
    Base::Log::shutdown();
    const std::string log = framory::test::readFile(Base::Log::logFile().toStdString());
    // Without CRASHPAD_PATH the handler is looked for in ../Helpers relative to the application's
    // folder.
    const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/../Helpers/";
    EXPECT_NE(log.find("[CrashDump] Starting handler at " + folder), std::string::npos) << log;
    EXPECT_NE(log.find("No crash handler at " + folder + "/crashpad_handler"), std::string::npos) << log;
}

TEST(CrashDump, AFatalSignalLeavesAReportInTheDatabase)
{
    TempDir dir;
    const QString database = inTemp(dir, "crashdb");
    // Runs the probe; its line "reports=N" tells the reports it found.
    const auto runProbe = [&](const char* end, QString* found = nullptr) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed so the probe does not pick up a handler path from the environment of the test
        // run.
        environment.remove(QStringLiteral("CRASHPAD_PATH"));
        // The sanitizer would report the signal itself instead of passing it on.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:allow_user_segv_handler=1"));
        probe.setProcessEnvironment(environment);
        probe.start(framory::test::probeProgram(),
                    {QStringLiteral("--probe"), QStringLiteral("crash"), database, QLatin1String(end)});
        EXPECT_TRUE(probe.waitForFinished(60000));
        for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
            if (found && line.startsWith(QLatin1String("reports=")))
                *found = line;
        }
        return probe.exitStatus();
    };

    QString found;
    // A normal exit must leave reports=0 and both pending and new empty.
    EXPECT_EQ(runProbe("exit", &found), QProcess::NormalExit);
    EXPECT_EQ(found, QStringLiteral("reports=0"));
    EXPECT_TRUE(QDir(database + "/pending").isEmpty());
    EXPECT_TRUE(QDir(database + "/new").isEmpty());
    // No report file unless a crash happened: not even for a run that ends
    // without running any clean-up (killed, or the session going away).
    EXPECT_EQ(runProbe("kill"), QProcess::CrashExit);
    EXPECT_TRUE(QDir(database + "/new").isEmpty());
    EXPECT_TRUE(QDir(database + "/pending").isEmpty());

    // Signal 11 is SIGSEGV. It must leave exactly one file in pending and nothing left behind in
    // new.
    EXPECT_EQ(runProbe("segv"), QProcess::CrashExit);
    const QStringList reports = QDir(database + "/pending").entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QDir(database + "/new").isEmpty());
    const std::string report = framory::test::readFile((database + "/pending/" + reports.front()).toStdString());
    // rfind from position 0 checks that the report starts with these lines, in this order.
    EXPECT_EQ(report.rfind("crash report\nformat: minidump\nsentry[release]: 2.0.1.1055\nsignal: 11\npid: ", 0), 0u)
        << report;
    EXPECT_NE(report.find("backtrace:\n"), std::string::npos);
    EXPECT_EQ(report.find("/logs/app.log"), std::string::npos);    // attachments only after the user agreed
    // 0x0777 masks Qt's user, group and other bits, and 0x0700 is user read, write and execute
    // only.
    EXPECT_EQ(QFile::permissions(database + "/pending") & 0x0777, QFileDevice::Permissions(0x0700));

    // The next start counts it.
    EXPECT_EQ(runProbe("exit", &found), QProcess::NormalExit);
    // The report left by the crash is the one counted at the next start.
    EXPECT_EQ(found, QStringLiteral("reports=1"));
}

TEST(CrashDump, TheUsersChoiceIsStoredAndAnnounced)
{
    QSignalSpy changed(CrashDump::instance(), &CrashDump::sendCrashAttachmentsChanged);
    // Nothing has been chosen yet when this test starts.
    EXPECT_EQ(CrashDump::canSendCrashAttachments(), CrashDump::Uninitialized);
    CrashDump::setSendCrashAttachments(CrashDump::Uninitialized);
    // Setting Uninitialized while nothing has been chosen announces nothing.
    EXPECT_EQ(changed.count(), 0);
    CrashDump::setSendCrashAttachments(CrashDump::Send);
    EXPECT_EQ(QSettings().value(QStringLiteral("Crash/SendCrashAttachments")), QVariant(true));
    CrashDump::setSendCrashAttachments(CrashDump::Uninitialized);   // keeps Send, still announced
    EXPECT_EQ(CrashDump::canSendCrashAttachments(), CrashDump::Send);
    CrashDump::setSendCrashAttachments(CrashDump::DoNotSend);
    EXPECT_EQ(CrashDump::canSendCrashAttachments(), CrashDump::DoNotSend);
    // Three emissions: Send, the Uninitialized request that keeps Send, and DoNotSend.
    EXPECT_EQ(changed.count(), 3);
}

// The request runner over QtNetwork, for a loopback server.
class NetworkRunner : public Base::RequestRunner {
public:
    // Calls done with the HTTP status code and the body once the reply finishes, then schedules
    // the reply for deletion. The shared counter is raised last, so a waiter that sees it change
    // knows done has already run.
    void get(const QUrl& url, std::function<void(const Response&)> done) override
    {
        QNetworkReply* reply = manager_.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, [reply, done] {
            done({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()});
            reply->deleteLater();
            ++finished;
        });
    }
    // Shared by all runners; each test reads it before its request and waits for it to grow by
    // one.
    static inline int finished = 0;

private:
    QNetworkAccessManager manager_;
};

struct SettingsCase {
    const char* path;
    const char* serverUrl;       // stored afterwards; "-" when the earlier value stays
    // The AppVersionKey expected after the answer, or empty when none should be stored.
    const char* versionKey;
};

// Lets gtest show each case by its path instead of as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.path; }

class CrashSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(CrashSettings, StoresOnlyWhatASecureAnswerSays)
{
    TempDir dir;
    const QString answers = inTemp(dir, "answers.json");
    // Each path maps to the HTTP status and the body that the server returns for it.
    framory::test::writeFile(answers.toStdString(), R"({
        "/good": [200, "{\"crashpad\": {\"url\": \"https://crash.example/api/7\", \"keys\": {\"release\": \"rel\"}}}"],
        "/plain-http": [200, "{\"crashpad\": {\"url\": \"http://crash.example/api\", \"keys\": {\"release\": \"rel\"}}}"],
        "/no-url": [200, "{\"crashpad\": {\"keys\": {\"release\": \"rel\"}}}"],
        "/null": [200, "{\"crashpad\": null}"],
        "/array": [200, "[1, 2]"],
        "/not-json": [200, "<html>maintenance</html>"],
        "/server-error": [500, "{\"crashpad\": {\"url\": \"https://evil.example/\"}}"]
    })");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(FRAMORY_TEST_SOURCE_DIR "/answer_server.py"), answers});
    ASSERT_TRUE(server.waitForReadyRead(20000));
    // The port is the second space-separated word of the server's first output line.
    const QString port = QString::fromUtf8(server.readLine()).trimmed().section(' ', 1);

    // A known address stored beforehand shows that rejected answers leave it unchanged.
    QSettings().setValue(QStringLiteral("Crash/ServerUrl"), QStringLiteral("https://before.example/"));
    auto runner = QSharedPointer<NetworkRunner>::create();
    const int before = NetworkRunner::finished;
    CrashDump::updateSettings(runner, QStringLiteral("http://127.0.0.1:%1%2").arg(port, QLatin1String(GetParam().path)));
    // Waits for exactly the one request updateSettings makes, then stops the server.
    ASSERT_TRUE(framory::test::waitFor([&] { return NetworkRunner::finished == before + 1; }));
    server.kill();
    server.waitForFinished();

    const QSettings settings;
    // A "-" stands for the address stored before the request.
    const QString expectedUrl = QLatin1String(GetParam().serverUrl) == QLatin1String("-")
                                    ? QStringLiteral("https://before.example/")
                                    : QString::fromUtf8(GetParam().serverUrl);
    EXPECT_EQ(settings.value(QStringLiteral("Crash/ServerUrl")).toString(), expectedUrl);
    EXPECT_EQ(settings.value(QStringLiteral("Crash/AppVersionKey")).toString(), QString::fromUtf8(GetParam().versionKey));
}

// Only /good replaces the address. /plain-http and /no-url store the key but keep the address. The
// null, array, non-JSON and status-500 answers store no key at all.
INSTANTIATE_TEST_SUITE_P(CrashDump, CrashSettings,
                         testing::Values(SettingsCase{"/good", "https://crash.example/api/7", "rel"},
                                         SettingsCase{"/plain-http", "-", "rel"},
                                         SettingsCase{"/no-url", "-", "rel"},
                                         SettingsCase{"/null", "-", ""}, SettingsCase{"/array", "-", ""},
                                         SettingsCase{"/not-json", "-", ""},
                                         SettingsCase{"/server-error", "-", ""}));

TEST(CrashDump, AnUnconfiguredSettingsAddressContactsNothing)
{
    auto runner = QSharedPointer<NetworkRunner>::create();
    const int before = NetworkRunner::finished;
    // With an empty settings address nothing is fetched: after one pass of the event loop the
    // counter is unchanged.
    CrashDump::updateSettings(runner, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(NetworkRunner::finished, before);
}

} // namespace
