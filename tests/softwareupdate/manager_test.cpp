// SoftwareUpdate::Manager against nginx on the loopback address: check,
// offer, download, extraction and the hand-over to the new application
// folder's executable; every failure once, with the update folder gone and
// the installed folder untouched.
#include "SoftwareUpdate/Manager.h"

#include "update_site.h"

#include "support/file_contents.h"
#include "support/loopback_daemon.h"
#include "support/qt/qt_print.h"
#include "support/run_process.h"

#include "Base/FileSystem.h"
#include "Feedback/Analytics.h"
#include "orvane/http/http_requests_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <QThreadPool>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace framory::test;
using SoftwareUpdate::Manager;

namespace {

// Fixture shared by every test: it resets settings and the application data folder, and it builds
// managers that call themselves version 1.0.0 while each published release is 2.0.0.
class UpdateManager : public testing::Test {
protected:
    // Runs before each test, so no test sees settings, analytics events or a data folder left by
    // the test before it.
    void SetUp() override
    {
        // env() is called only for its effect, ahead of clearing settings and the data folder.
        env();
        QSettings().clear();
        fs::remove_all(Base::FileSystem::location(QStandardPaths::AppDataLocation, true).toStdString());
        env().events.clear();
        // Fingerprint taken after the reset; every test compares the installed folder against it
        // to prove that nothing in the update path wrote there.
        installed_ = folderFingerprint(installedFolder());
    }

    // Arguments are app id, app name, current version, appcast address and the shared context and
    // pool; an empty appcast gives a manager that never sends a request.
    std::unique_ptr<Manager> make(const std::string& appcast)
    {
        return std::make_unique<Manager>(QStringLiteral("framory"), QStringLiteral("Framory"),
                                         QStringLiteral("1.0.0"), QString::fromStdString(appcast), env().context,
                                         env().pool);
    }

    // Each release's executable gets this path from addRelease, so the file's existence shows that
    // the hand-over ran, and its contents show the arguments it was given.
    std::string record(const std::string& name) const { return env().homePath + "/" + name + ".args"; }

    // A release of `name` with its appcast on the plain server; the
    // appcast's address.
    std::string publish(const std::string& name, bool lzma = false, const std::string& bundle = "framory",
                        std::size_t padding = 0, std::size_t files = 0)
    {
        // lzma picks a .7z archive, otherwise .zip; bundle, padding and files shape what goes
        // inside the archive.
        const std::string archive = name + (lzma ? ".7z" : ".zip");
        // addRelease returns the archive's md5, which the appcast must carry; without it the
        // manager refuses to fetch the archive.
        const std::string md5 = env().site.addRelease(archive, lzma, bundle, "framory", record(name), padding, files);
        env().site.addAppcast(name + ".xml", env().site.plain().url("/" + archive), lzma, md5);
        return env().site.plain().url("/" + name + ".xml");
    }

    // Offers the release of `appcast`: checked, and UpdateAvailableState.
    void offer(Manager& manager, ManagerRecorder& recorder)
    {
        // false marks a user's check, which reports failures; a silent check does not always
        // report them.
        manager.check(false);
        // Waits for either outcome, so a failed check shows up at the state assertion below
        // instead of as a timeout.
        ASSERT_TRUE(waitFor([&] { return recorder.count("updateAvailable") || recorder.count("updateFailed"); }));
        ASSERT_EQ(manager.state(), Manager::UpdateAvailableState);
    }

    // Exactly one failure with this error and text; nothing offered; the
    // update folder gone once everything ended; the installed folder as it
    // was.
    void expectFailedCleanly(const Manager& manager, const ManagerRecorder& recorder, Manager::Error error,
                             const QString& description)
    {
        // Waits only for the first failure; the pause below gives a duplicate time to arrive
        // before the count is checked.
        ASSERT_TRUE(waitFor([&] { return !recorder.failures.empty(); }));
        // Cleanup of the update folder can finish after the failure signal, hence the wait instead
        // of a direct check.
        EXPECT_TRUE(waitFor([] { return !QFileInfo::exists(updateFolder()); })) << "the update folder stays";
        QTest::qWait(50);   // a second failure would come now
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0].first, error);
        EXPECT_EQ(recorder.failures[0].second, description);
        EXPECT_EQ(manager.state(), Manager::NoUpdateState);
        // An empty patch means no extracted release stays selected for install.
        EXPECT_TRUE(manager.patch().isEmpty());
        EXPECT_EQ(folderFingerprint(installedFolder()), installed_);
        // The last analytics event must be the failure report, whose label carries the error as an
        // integer and the description verbatim.
        ASSERT_FALSE(env().events.empty());
        EXPECT_EQ(env().events.back().category, QStringLiteral("Update"));
        EXPECT_EQ(env().events.back().action, QStringLiteral("Failed"));
        EXPECT_EQ(env().events.back().label,
                  QStringLiteral("SoftwareUpdate::Manager: failed, error: %1, description: %2")
                      .arg(static_cast<int>(error))
                      .arg(description));
    }

    // Fingerprint of the installed folder as SetUp found it.
    std::string installed_;
};

// ---- the whole way --------------------------------------------------------

struct InstallCase {
    // Gives the test's name suffix, the archive's file name and the record file's name.
    const char* name;
    bool lzma;
    // true serves the appcast and archive from the TLS server instead of the plain one.
    bool tls;
    const char* bundle;   // appId "framory" or appName "Framory"
};

// Lets gtest print a parameter by its case name instead of its raw bytes.
void PrintTo(const InstallCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdateManagerInstall : public UpdateManager, public testing::WithParamInterface<InstallCase> {};

// Drives a full cycle of check, offer, download, extract and install, then confirms that the new
// executable starts only after the manager is destroyed.
TEST_P(UpdateManagerInstall, HandsOverToTheExtractedRelease)
{
    const InstallCase& c = GetParam();
    // The appcast and the archive both come from the chosen server, so the TLS case covers the
    // archive transfer as well as the appcast.
    NginxFileServer& server = c.tls ? env().site.tls() : env().site.plain();
    const std::string archive = std::string(c.name) + (c.lzma ? ".7z" : ".zip");
    const std::string md5 = env().site.addRelease(archive, c.lzma, c.bundle, "framory", record(c.name));
    env().site.addAppcast(std::string(c.name) + ".xml", server.url("/" + archive), c.lzma, md5);
    // The archive's size on disk, used to check that the final download progress covers it
    // completely.
    const qlonglong size = static_cast<qlonglong>(fs::file_size(env().site.root() + "/" + archive));
    {
        auto manager = make(server.url("/" + std::string(c.name) + ".xml"));
        ManagerRecorder recorder(*manager);
        offer(*manager, recorder);
        EXPECT_EQ(recorder.offered.version(), QStringLiteral("2.0.0"));
        EXPECT_EQ(recorder.offered.compression(), c.lzma ? QStringLiteral("lzma") : QStringLiteral("zip"));
        EXPECT_EQ(recorder.offered.descriptions(), QStringList{QStringLiteral("what is new")});

        manager->download();
        ASSERT_TRUE(waitFor([&] { return manager->state() == Manager::ReadyState || !recorder.failures.empty(); }));
        ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0].second.toStdString();
        ASSERT_FALSE(recorder.downloads.empty());
        // Progress is a pair of received and total bytes; the final report must be complete, such
        // as (N, N) for an N-byte archive.
        EXPECT_EQ(recorder.downloads.back(), std::make_pair(size, size));
        ASSERT_FALSE(recorder.extracts.empty());
        // Extraction progress is a percentage, so the final report is 100.
        EXPECT_EQ(recorder.extracts.back(), 100);
        // Each state change emits stateChanged before the signal that belongs to that phase; the
        // list fixes the order exactly, with one downloadProgress for these small archives.
        EXPECT_EQ(recorder.signalNames,
                  (std::vector<std::string>{"stateChanged", "checkStarted", "stateChanged", "updateAvailable",
                                            "stateChanged", "downloadProgress", "downloadCompleted", "stateChanged",
                                            "extractProgress", "stateChanged", "extractCompleted"}));
        // NoUpdateState is absent because the recorder logs only changes, and the manager starts
        // in it.
        EXPECT_EQ(recorder.states,
                  (std::vector<Manager::State>{Manager::CheckingState, Manager::UpdateAvailableState,
                                               Manager::DownloadingState, Manager::ExtractingState,
                                               Manager::ReadyState}));

        // install() asks the program to quit and moves to InstallingState; the new executable does
        // not run yet.
        manager->install();
        EXPECT_EQ(manager->state(), Manager::InstallingState);
        EXPECT_EQ(recorder.count("quitRequested"), 1);
        ASSERT_FALSE(env().events.empty());
        EXPECT_EQ(env().events.back().action, QStringLiteral("Requested"));
        // The analytics label names both the current and the offered version.
        EXPECT_EQ(env().events.back().label, QStringLiteral("From 1.0.0 to 2.0.0"));
        EXPECT_FALSE(fs::exists(record(c.name))) << "the hand-over waits for the manager's end";
    }
    // Reaching this line means the manager has been destroyed at the end of the block above, and
    // only now may the record appear.
    ASSERT_TRUE(waitFor([&] { return fs::exists(record(c.name)); })) << "the new executable never ran";
    // The new executable receives the installed folder through --suinstall; this user-driven
    // install passes no --sunolaunch.
    EXPECT_EQ(readFile(record(c.name)), "--suinstall=" + installedFolder().toStdString() + "\n");
    // The recording executable only writes its arguments, so the installed folder must still match
    // its fingerprint after the hand-over.
    EXPECT_EQ(folderFingerprint(installedFolder()), installed_);
    // The server's access log confirms that the archive was actually fetched from this server with
    // status 200.
    EXPECT_TRUE(waitFor([&] { return logged(server, "GET /" + archive + " 200"); }));
}

// Three runs: LZMA over plain http, zip over TLS, and a bundle named by the app name instead of
// the app id.
INSTANTIATE_TEST_SUITE_P(Releases, UpdateManagerInstall,
                         testing::Values(InstallCase{"Lzma", true, false, "framory"},
                                         InstallCase{"ZipOverTls", false, true, "framory"},
                                         InstallCase{"AppNameBundle", false, false, "Framory"}),
                         [](const testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

// With automatic updates on, a silent check downloads, extracts and installs on its own, emitting
// none of the signals that would show interface.
TEST_F(UpdateManager, SilentChainWithAutomaticUpdatesInstallsWithoutLaunching)
{
    const std::string appcast = publish("silent", true);
    {
        auto manager = make(appcast);
        ManagerRecorder recorder(*manager);
        manager->setAutoUpdateEnabled(true);
        // setAutoUpdateEnabled persists to this settings key; SetUp clears settings, so the value
        // can only come from the call above.
        EXPECT_TRUE(QSettings().value(QStringLiteral("SoftwareUpdate/autoUpdate")).toBool());
        manager->check(true);
        ASSERT_TRUE(waitFor([&] { return manager->state() == Manager::InstallingState || !recorder.failures.empty(); }));
        EXPECT_TRUE(recorder.failures.empty());
        // Only downloadCompleted among these is emitted; quitRequested is absent because a silent
        // install does not ask the program to quit.
        for (const char* quiet : {"checkStarted", "updateAvailable", "extractProgress", "extractCompleted",
                                  "quitRequested"})
            EXPECT_EQ(recorder.count(quiet), 0) << quiet;
        EXPECT_EQ(recorder.count("downloadCompleted"), 1);
    }
    ASSERT_TRUE(waitFor([&] { return fs::exists(record("silent")); }));
    // Compared with the user-driven case, the silent path adds --sunolaunch=true, so the new
    // version is installed but not started.
    EXPECT_EQ(readFile(record("silent")),
              "--suinstall=" + installedFolder().toStdString() + "\n--sunolaunch=true\n");
}

// This product turns automatic updates off: a silent check only offers.
TEST_F(UpdateManager, SilentCheckWithoutAutomaticUpdatesOnlyOffers)
{
    auto manager = make(publish("offer-only"));
    ManagerRecorder recorder(*manager);
    // Marks automatic updates as unavailable for this product, which overrides the enabled setting
    // below.
    manager->setAutoUpdateAvailable(false);
    manager->setAutoUpdateEnabled(true);
    manager->check(true);
    ASSERT_TRUE(waitFor([&] { return recorder.count("updateAvailable") == 1; }));
    EXPECT_EQ(manager->state(), Manager::UpdateAvailableState);
    // A silent check emits no checkStarted even when it ends in an offer.
    EXPECT_EQ(recorder.count("checkStarted"), 0);
}

TEST_F(UpdateManager, LaterKeepsTheOfferAndSkipHidesItFromSilentChecks)
{
    const std::string appcast = publish("skip");
    auto manager = make(appcast);
    ManagerRecorder recorder(*manager);
    // A stale skipped version is planted so that later() can be seen to clear it.
    QSettings().setValue(QStringLiteral("SoftwareUpdate/skipVersion"), QStringLiteral("1.5"));
    offer(*manager, recorder);
    manager->later();
    // later() keeps the offer open and erases the skipped version.
    EXPECT_EQ(manager->state(), Manager::UpdateAvailableState);
    EXPECT_EQ(QSettings().value(QStringLiteral("SoftwareUpdate/skipVersion")).toString(), QString());

    manager->skip();
    EXPECT_EQ(manager->state(), Manager::NoUpdateState);
    // skip() stores the offered version, 2.0.0, and withdraws the offer.
    EXPECT_EQ(QSettings().value(QStringLiteral("SoftwareUpdate/skipVersion")).toString(), QStringLiteral("2.0.0"));

    manager->check(true);
    ASSERT_TRUE(waitFor([&] { return manager->state() == Manager::NoUpdateState; }));
    // Only the first offer is counted, so the silent check found 2.0.0 and dropped it because it
    // was skipped.
    EXPECT_EQ(recorder.count("updateAvailable"), 1) << "a silent check offers no skipped version";
    manager->check(false);
    ASSERT_TRUE(waitFor([&] { return recorder.count("updateAvailable") == 2; })) << "the user's check does";
}

TEST_F(UpdateManager, CheckWhileBusyDoesNothing)
{
    const std::string appcast = publish("busy");
    auto manager = make(appcast);
    ManagerRecorder recorder(*manager);
    const std::size_t before = env().site.plain().requests().size();
    for (const Manager::State busy : {Manager::DownloadingState, Manager::ExtractingState, Manager::ReadyState,
                                      Manager::InstallingState}) {
        // setState forces each busy state directly, with no real transfer behind it.
        manager->setState(busy);
        const std::size_t emitted = recorder.signalNames.size();
        manager->check(false);
        manager->check(true);
        QTest::qWait(20);
        // Neither kind of check may emit anything while busy; the state is printed as its integer
        // when this fails.
        EXPECT_EQ(recorder.signalNames.size(), emitted) << busy;
        EXPECT_EQ(manager->state(), busy);
    }
    // Returns the manager to idle before it is destroyed at the end of the test.
    manager->setState(Manager::NoUpdateState);
    // An unchanged request count on the server shows that no busy check fetched the appcast.
    EXPECT_EQ(env().site.plain().requests().size(), before);
}

// Quiet by default: no appcast address, no request, no signal.
TEST_F(UpdateManager, EmptyAddressSendsNothing)
{
    auto manager = make("");
    ManagerRecorder recorder(*manager);
    manager->check(false);
    manager->check(true);
    QTest::qWait(20);
    EXPECT_TRUE(recorder.signalNames.empty());
    EXPECT_EQ(manager->state(), Manager::NoUpdateState);
}

// An installer run killed during its swap leaves a hidden copy beside the
// installation (here the test program's own application folder); the next
// start removes it, and only it.
TEST_F(UpdateManager, AStartRemovesTheCopyOfAnInterruptedSwap)
{
    // The installation is the parent of the test program's folder, and leftover copies live beside
    // it.
    const QDir installation(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // A leftover's name is a dot, the installation folder's name, then .update- and a UUID.
    const QString prefix = QStringLiteral(".") + QFileInfo(installation.absolutePath()).fileName()
                           + QStringLiteral(".update-");
    const QString leftover = installation.absoluteFilePath(
        QStringLiteral("../") + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Same prefix without a UUID, to show that the start removes only names that end in one.
    const QString other = installation.absoluteFilePath(QStringLiteral("../") + prefix + QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(leftover + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile((leftover + QStringLiteral("/bin/framory")).toStdString(), "copy");

    // Construction alone triggers the removal; no check is needed, so an empty appcast is enough.
    auto manager = make("");
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(leftover); })) << leftover.toStdString();
    EXPECT_TRUE(QFileInfo(other).isDir());
    // The running test executable must survive the removal of its copy.
    EXPECT_TRUE(QFileInfo(QCoreApplication::applicationFilePath()).isFile());
    QDir(other).removeRecursively();
    QDir(leftover).removeRecursively();
}

// The task outlives its manager: it stops at its next entry and touches
// nothing of the manager (AddressSanitizer watches).
TEST_F(UpdateManager, DestroyedDuringExtractionStopsTheTask)
{
    // 5000 entries keep the extraction running long enough for the manager to be destroyed in the
    // middle of it.
    constexpr std::size_t kFiles = 5000;
    auto manager = make(publish("many", false, "framory", 0, kFiles));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    QEventLoop loop;
    // The loop ends at the first extraction progress, or at a failure so the test cannot hang.
    QObject::connect(manager.get(), &Manager::extractProgress, &loop, &QEventLoop::quit);
    QObject::connect(manager.get(), &Manager::updateFailed, &loop, &QEventLoop::quit);
    manager->download();
    loop.exec();
    ASSERT_EQ(manager->state(), Manager::ExtractingState);
    // Destroying the manager mid-extraction must set the task's cancel flag.
    manager.reset();
    const auto extracted = [] {
        std::size_t files = 0;
        // Counts only regular files whose parent directory is named many, and symlinks are not
        // followed.
        for (fs::recursive_directory_iterator it(updateFolder().toStdString()), end; it != end; ++it)
            files += fs::is_regular_file(it->symlink_status()) && it->path().parent_path().filename() == "many";
        return files;
    };
    // Counted once the cancel flag is set: only the entry in hand may follow.
    const std::size_t atDestruction = extracted();
    // Waits up to 120 seconds for every pool task, so the cancelled extraction has certainly ended
    // before the recount.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(120000));
    EXPECT_LE(extracted(), atDestruction + 1);
    // If every entry was already written at destruction, the test would prove nothing about
    // stopping.
    EXPECT_LT(atDestruction, kFiles) << "the extraction ended before the manager did";
}

// ---- failures ---------------------------------------------------------------

TEST_F(UpdateManager, RefusedConnectionFailsOnlyTheUsersCheck)
{
    // A free loopback port has no listener, so the connection is refused.
    const std::string appcast = "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/appcast.xml";
    auto manager = make(appcast);
    ManagerRecorder recorder(*manager);
    // A silent check fails quietly: the state goes through Checking back to NoUpdate and no
    // failure is emitted.
    manager->check(true);
    ASSERT_TRUE(waitFor([&] { return recorder.states.size() == 2; }));
    EXPECT_EQ(recorder.states, (std::vector<Manager::State>{Manager::CheckingState, Manager::NoUpdateState}));
    QTest::qWait(20);
    EXPECT_TRUE(recorder.failures.empty());

    manager->check(false);
    // The description embeds the numeric errno value of ECONNREFUSED.
    expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("code %1").arg(ECONNREFUSED));
}

// A redirect must pass the rule of the address it answers: https anywhere,
// plain http only on this machine. Run under strace, which fails on any
// connection beyond loopback.
class UpdateManagerRedirectsOnTheWire : public UpdateManager {};

// Each server redirects the appcast to plain http on a documentation-range address; the 302 itself
// becomes the error.
TEST_F(UpdateManagerRedirectsOnTheWire, AppcastSentToPlainHttpBeyondLoopbackFails)
{
    for (NginxFileServer* server : {&env().site.plain(), &env().site.tls()}) {
        auto manager = make(server->url("/redirect/http/192.0.2.1/appcast.xml"));
        ManagerRecorder recorder(*manager);
        manager->check(false);
        expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("code 302"));
    }
}

// The appcast is fetched; the archive request is redirected off loopback and fails with no code to
// report.
TEST_F(UpdateManagerRedirectsOnTheWire, ArchiveSentToPlainHttpBeyondLoopbackFails)
{
    // The md5 is never compared, because the archive is never received.
    env().site.addAppcast("moved.xml", env().site.plain().url("/redirect/http/192.0.2.1/moved.zip"), false,
                          "0123456789abcdef0123456789abcdef");
    auto manager = make(env().site.plain().url("/moved.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("code unknown"));
}

TEST_F(UpdateManager, CancelDuringTheCheck)
{
    auto manager = make(publish("cancel-check"));
    ManagerRecorder recorder(*manager);
    manager->check(false);
    // Cancelling straight after check() ends the check with CancelError and an empty description.
    manager->cancel();
    expectFailedCleanly(*manager, recorder, Manager::CancelError, QString());
}

TEST_F(UpdateManager, MissingArchive)
{
    env().site.addAppcast("missing.xml", env().site.plain().url("/missing.zip"), false,
                          "0123456789abcdef0123456789abcdef");
    auto manager = make(env().site.plain().url("/missing.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    // A 404 for the archive is reported as code unknown, not as the HTTP status.
    expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("code unknown"));
    EXPECT_TRUE(waitFor([] { return logged(env().site.plain(), "GET /missing.zip 404"); }));
}

TEST_F(UpdateManager, CancelDuringTheTransfer)
{
    // 4 << 20 adds 4,194,304 bytes of padding, so the transfer is still running at the first
    // progress report.
    const std::string md5 = env().site.addRelease("big.zip", false, "framory", "framory", record("big"), 4 << 20);
    env().site.addAppcast("big.xml", env().site.plain().url("/slow/big.zip"), false, md5);
    auto manager = make(env().site.plain().url("/big.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    // Waits for the first downloadProgress, so the cancel arrives during the transfer, not before
    // it.
    ASSERT_TRUE(waitFor([&] { return !recorder.downloads.empty(); }));
    manager->cancel();
    expectFailedCleanly(*manager, recorder, Manager::CancelError, QString());
    EXPECT_EQ(recorder.count("downloadCompleted"), 0);
}

TEST_F(UpdateManager, ReleaseWithoutMd5IsNeverFetched)
{
    env().site.addRelease("nomd5.zip", false, "framory", "framory", record("nomd5"));
    // An empty md5 in the appcast leaves the release with no expected hash.
    env().site.addAppcast("nomd5.xml", env().site.plain().url("/nomd5.zip"), false, "");
    auto manager = make(env().site.plain().url("/nomd5.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    expectFailedCleanly(*manager, recorder, Manager::AutoUrlError, QStringLiteral("no expected hash"));
    // Once the appcast request is in the log, a zero count for the archive means it was never
    // requested.
    EXPECT_TRUE(waitFor([] { return logged(env().site.plain(), "GET /nomd5.xml 200"); }));
    EXPECT_EQ(requestCount(env().site.plain(), "/nomd5.zip"), 0);
}

TEST_F(UpdateManager, Md5MismatchIsNeverExtracted)
{
    env().site.addRelease("forged.7z", true, "framory", "framory", record("forged"));
    // An md5 that does not belong to the archive, so the check after download fails.
    env().site.addAppcast("forged.xml", env().site.plain().url("/forged.7z"), true, "0123456789ABCDEF0123456789ABCDEF");
    auto manager = make(env().site.plain().url("/forged.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("hash mismatch"));
    EXPECT_EQ(recorder.count("downloadCompleted"), 0);
    // The mismatch is caught before extraction starts.
    EXPECT_EQ(std::count(recorder.states.begin(), recorder.states.end(), Manager::ExtractingState), 0);
}

TEST_F(UpdateManager, HostileArchiveFailsOnceWithTheExtractorsText)
{
    TempDir made;
    // The script writes crafted archives into the temporary directory; its error output is shown
    // if it fails.
    const ProcessResult script = runProcess({"python3", FRAMORY_TEST_SOURCE_DIR "/make_hostile.py",
                                             made.file("hostile"), made.file("absolute")});
    ASSERT_EQ(script.exitCode, 0) << script.errors;
    const std::string md5 = env().site.addFile("hostile.zip", made.file("hostile/dotdot.zip"));
    env().site.addAppcast("hostile.xml", env().site.plain().url("/hostile.zip"), false, md5);
    auto manager = make(env().site.plain().url("/hostile.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    // The entry ../evil is rejected with the extractor's own message, reported once.
    expectFailedCleanly(*manager, recorder, Manager::DecompressError, QStringLiteral("unsafe entry name '../evil'"));
    // Nothing escaped beside the update folder.
    EXPECT_FALSE(fs::exists(fs::path(updateFolder().toStdString()).parent_path() / "evil"));
}

TEST_F(UpdateManager, ReleaseWithoutBundleIsRefusedAtInstall)
{
    // The archive holds a bundle named other, matching neither app id nor app name.
    auto manager = make(publish("nobundle", false, "other"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    // Download and extraction are expected to succeed; the missing bundle is caught only at
    // install().
    ASSERT_TRUE(waitFor([&] { return manager->state() == Manager::ReadyState || !recorder.failures.empty(); }));
    manager->install();
    expectFailedCleanly(*manager, recorder, Manager::PatchFormatError, QString());
    // A refused install must not ask the program to quit.
    EXPECT_EQ(recorder.count("quitRequested"), 0);
}

TEST_F(UpdateManager, FileBlockingTheDataFolder)
{
    const QString data = Base::FileSystem::location(QStandardPaths::AppDataLocation, true);
    QDir().mkpath(QFileInfo(data).path());
    // A regular file where the data folder should be makes creating the update folder fail.
    writeFile(data.toStdString(), "in the way\n");
    auto manager = make(publish("blocked"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    expectFailedCleanly(*manager, recorder, Manager::FileSystemError, QStringLiteral("can't create directory"));
    // Removes the blocking file so it cannot affect the next test.
    QFile::remove(data);
}

// An address anybody on the way could answer: refused before connecting.
TEST_F(UpdateManager, PlainHttpBeyondLoopbackIsRefused)
{
    // Plain http to a non-loopback documentation address.
    auto manager = make("http://198.51.100.7/appcast.xml");
    ManagerRecorder recorder(*manager);
    manager->check(true);
    // Checked directly after the call: the silent refusal emits nothing.
    EXPECT_TRUE(recorder.signalNames.empty()) << "a silent check only logs";
    manager->check(false);
    // Checked with no waiting, so the refusal must happen inside check() itself.
    EXPECT_EQ(recorder.failures.size(), 1u) << "refused at once, without a connection";
    expectFailedCleanly(*manager, recorder, Manager::NetworkError, QStringLiteral("insecure address"));
}

TEST_F(UpdateManager, PlainHttpArchiveBeyondLoopbackIsRefused)
{
    // The appcast is on loopback, but it points the archive at plain http beyond it.
    env().site.addAppcast("far.xml", "http://198.51.100.7/far.zip", false, "0123456789abcdef0123456789abcdef");
    auto manager = make(env().site.plain().url("/far.xml"));
    ManagerRecorder recorder(*manager);
    offer(*manager, recorder);
    manager->download();
    EXPECT_EQ(recorder.failures.size(), 1u) << "refused at once, without a connection";
    // Here the refusal reports AutoUrlError, where the refused appcast address reported
    // NetworkError.
    expectFailedCleanly(*manager, recorder, Manager::AutoUrlError, QStringLiteral("insecure address"));
}

} // namespace
