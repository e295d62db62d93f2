// The core of a library: load and backup over real database files, the
// refusals, shutdown, the folder move, the operations on sources, the limits
// and the daily counter, the undownloaded-post queue and the user handle.
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_controller.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscriptions.h"

#include "library_fixture.h"
#include "support/run_process.h"

#include <boost/asio/post.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace orvane::instagram2;
using namespace framory::test;
namespace fs = boost::filesystem;
using Code = ApplicationContext::ErrorCode;

namespace {

std::string sqlite(const std::string& file, const std::string& sql)
{
    // Runs one SQL string through the sqlite3 command-line tool and returns its standard output; a
    // non-zero exit fails the test, and the output is returned anyway.
    const ProcessResult result = runProcess({"sqlite3", file, sql});
    EXPECT_EQ(result.exitCode, 0) << sql << ": " << result.errors;
    return result.output;
}

int modeOf(const std::string& path)
{
    struct stat info {};
    // The permission bits, with setuid, setgid and sticky, or -1 when stat fails.
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What one load reported.
struct LoadResult {
    // One handle for each stored source the load reported.
    std::vector<boost::shared_ptr<ApplicationContext::UserHandle>> handles;
    // Stays empty until the finished function runs.
    std::optional<Code> code;
    // Whether the finished function had run by the time controller.wait() returned.
    bool finishedBeforeWaitEnded = false;
};

LoadResult load(NimbraCore& core)
{
    // The result and the flag live in shared_ptrs so the functions keep them alive even if they
    // run after load has returned.
    auto result = std::make_shared<LoadResult>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The first function receives each handle and the second the final code.
    orvane::Controller controller = core.load(
        {[result](const boost::shared_ptr<ApplicationContext::UserHandle>& handle) { result->handles.push_back(handle); },
         [result, finished](Code code) {
             result->code = code;
             *finished = true;
         }});
    controller.wait();
    // Read right after wait(); the first test expects true here.
    result->finishedBeforeWaitEnded = *finished;
    return *result;
}

// A library file of the given version made by the sqlite3 CLI, or garbage.
void makeDatabase(LibraryFixture& library, const std::string& version)
{
    fs::create_directories(library.folder);
    // The file the default core opens. "garbage" writes 4096 filler bytes; any other text is
    // spliced into the SQL as the version, leaving a meta table with a single version row.
    const std::string file = library.file(".nimbra.sqlite");
    if (version == "garbage")
        writeFile(file, std::string(4096, '\x5a'));
    else
        sqlite(file, "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                     "INSERT INTO meta VALUES ('version', " + version + ");");
}

class Library : public ::testing::Test {
protected:
    // A fresh fixture for each test; files are reached through library_.file and library_.folder.
    LibraryFixture library_;
};

} // namespace

TEST_F(Library, AnEmptyFolderGetsADatabaseAndAUserOnlyBackup)
{
    auto core = library_.makeCore();
    const LoadResult loaded = load(*core);
    // A load in an empty folder succeeds and reports no sources.
    EXPECT_EQ(loaded.code, Code::Success);
    EXPECT_TRUE(loaded.finishedBeforeWaitEnded) << "waiting on the controller waits for the finished function";
    EXPECT_TRUE(loaded.handles.empty());
    const std::string database = library_.file(".nimbra.sqlite");
    const std::string backup = library_.file(".nimbra.sqlite.backup");
    // The backup is written at load time and passes sqlite's integrity check.
    EXPECT_EQ(sqlite(backup, "PRAGMA integrity_check;"), "ok\n");
    // Both files are owner-only (0600) and the folder 0700.
    EXPECT_EQ(modeOf(backup), 0600);
    EXPECT_EQ(modeOf(database), 0600);
    EXPECT_EQ(modeOf(fs::path(library_.folder).string()), 0700);
    EXPECT_EQ(library_.logged(4, "NimbraCore", "database backup file: " + backup), 1);

    core->Shutdown();
    const std::string count = "SELECT (SELECT count(*) FROM subscriptions), (SELECT count(*) FROM photos);";
    // After Shutdown the backup and the database hold as many sources and photos as each other.
    EXPECT_EQ(sqlite(backup, count), sqlite(database, count));
}

TEST_F(Library, RefusedFilesEndTheLoadWithTheirCodeAndNoBackup)
{
    // Version 9 is refused as unsupported, 21 as a downgrade, and a filler file as a failed load;
    // each ends the load with its own code.
    const struct {
        std::string version;
        Code code;
    } cases[] = {{"9", Code::DatabaseUnsupportedVersion},
                 {"21", Code::DatabaseVersionDowngrading},
                 // No database at all: a damaged file, refused as one.
                 {"garbage", Code::DatabaseLoadingFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A separate fixture per row, so each refused file sits in a folder of its own.
        LibraryFixture library;
        makeDatabase(library, c.version);
        auto core = library.makeCore();
        const LoadResult loaded = load(*core);
        EXPECT_EQ(loaded.code, c.code);
        EXPECT_TRUE(loaded.handles.empty());
        // A refused file leaves no backup, and the core keeps the stub database, whose version is
        // empty.
        EXPECT_FALSE(fs::exists(library.file(".nimbra.sqlite.backup")));
        EXPECT_EQ(core->getDb()->getVersion(), "") << "still the stub";
        // Both the creation error and the load's end are logged once, the latter with the code as
        // a number.
        EXPECT_EQ(library.logged(2, "NimbraCore", "create database error: "), 1);
        EXPECT_EQ(library.logged(2, "NimbraCore", "loadImpl: database creation error - " +
                                                       std::to_string(int(c.code))),
                  1);
    }
}

TEST_F(Library, ABackupThatCannotBeWrittenOrCopiedEndsWith19)
{
    // A folder at the backup's path makes both the backup and the copy attempt fail, each logged
    // once; the load ends with DatabaseBackupFailed, 19, and no .part file is left behind.
    fs::create_directories(library_.file(".nimbra.sqlite.backup"));
    auto core = library_.makeCore();
    EXPECT_EQ(load(*core).code, Code::DatabaseBackupFailed);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "backup database error: "), 1);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "copy database error: "), 1);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "loadImpl: database backup error - 19"), 1);
    EXPECT_FALSE(fs::exists(library_.file(".nimbra.sqlite.backup.part")));
}

TEST_F(Library, AGarbageBackupIsReplacedByACopy)
{
    fs::create_directories(library_.folder);
    // A backup of filler bytes is not kept: the load succeeds and the backup is again a valid
    // owner-only database.
    writeFile(library_.file(".nimbra.sqlite.backup"), std::string(4096, '\x5a'));
    auto core = library_.makeCore();
    EXPECT_EQ(load(*core).code, Code::Success);
    EXPECT_EQ(sqlite(library_.file(".nimbra.sqlite.backup"), "PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(modeOf(library_.file(".nimbra.sqlite.backup")), 0600);
}

TEST_F(Library, ASecondLoadReportsTheSourcesAgainAndRewritesTheBackup)
{
    auto core = library_.makeCore();
    ASSERT_EQ(load(*core).code, Code::Success);
    // Kept to prove the second load reuses the open database instead of making another.
    const boost::shared_ptr<DataBase> database = core->getDb();
    const SubscriptionImplPtr source = core->getUsers()->createIfNotExist("jane", Subscription::User, {});
    database->addSubscription(source);
    // Removed so the second load has to write the backup again.
    fs::remove(library_.file(".nimbra.sqlite.backup"));

    const LoadResult again = load(*core);
    EXPECT_EQ(again.code, Code::Success);
    // The second load reuses the database and reports the source added after the first load.
    EXPECT_EQ(core->getDb(), database) << "no second database";
    ASSERT_EQ(again.handles.size(), 1u);
    EXPECT_EQ(again.handles[0]->subsription()->title(), "jane");
    EXPECT_TRUE(fs::exists(library_.file(".nimbra.sqlite.backup")));
}

TEST_F(Library, AnEmptyDatabaseNameIsUsedAsGiven)
{
    // The given text is put into both file names; the user agent is 116 characters and ends with a
    // dot.
    auto core = library_.makeCore("other");
    EXPECT_EQ(core->databaseFileName(), ".other.sqlite");
    EXPECT_EQ(core->databaseBackupFileName(), ".other.sqlite.backup");
    EXPECT_EQ(core->getHttpContext().userAgent().size(), 116u);
    EXPECT_EQ(core->getHttpContext().userAgent().back(), '.');
}

TEST_F(Library, AStatementThatFailsWhileReadingEndsWith18)
{
    {
        // The first core creates the database and is destroyed at the end of the block, so the
        // file is closed before sqlite3 alters it.
        auto core = library_.makeCore();
        ASSERT_EQ(load(*core).code, Code::Success);
    }
    // Renaming a column the library reads makes a statement fail while loading, and the load ends
    // with DatabaseLoadingFailed, 18.
    sqlite(library_.file(".nimbra.sqlite"), "ALTER TABLE photos RENAME COLUMN file TO moved;");
    auto core = library_.makeCore();
    EXPECT_EQ(load(*core).code, Code::DatabaseLoadingFailed);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "load from database error: "), 1);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "loadImpl: database loading error - 18"), 1);
}

TEST_F(Library, ShutdownIsOnceAndRefusesLaterWork)
{
    auto core = library_.makeCore();
    EXPECT_TRUE(core->parseProcessController());
    core->Shutdown();
    // A second Shutdown must do no harm; after it parseProcessController gives nothing.
    core->Shutdown();
    EXPECT_FALSE(core->parseProcessController());
    std::optional<Code> code;
    // A load after shutdown ends at once: the controller is already finished and the code is
    // Cancelled.
    orvane::Controller controller = core->load({{}, [&](Code c) { code = c; }});
    EXPECT_TRUE(controller.wait_for_usec(0)) << "an ended controller";
    EXPECT_EQ(code, Code::Cancelled);
    // Sign-in steps answer at once, on the caller's thread.
    std::vector<ApplicationContext::AuthState> states;
    const auto heard = [&](ApplicationContext::AuthState state, const std::string&, const std::string&) {
        states.push_back(state);
    };
    core->performAuth("alice", "secret", heard);
    core->authTwoFactor("1", heard);
    core->checkpointConfirm("1", heard);
    core->logOut();
    // Each of the three calls that take a function hears NotAuthorized once; logOut is only
    // expected not to fail.
    EXPECT_EQ(states, std::vector<ApplicationContext::AuthState>(3, ApplicationContext::NotAuthorized));
}

TEST_F(Library, ShutdownEndsWhileAPoolTaskWaitsForTheCoreMutex)
{
    auto core = library_.makeCore();
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto read = std::make_shared<std::promise<int>>();
    std::future<int> limit = read->get_future();
    NimbraCore* raw = core.get();
    // The task blocks on released before calling getDailyDownloadPostsLimit on the raw core;
    // Shutdown runs on another thread in the meantime.
    boost::asio::post(core->getWorkingService(), [raw, released, read] {
        released.wait();
        read->set_value(raw->getDailyDownloadPostsLimit());
    });
    // Shutdown starts before release, so it is under way while the task waits.
    auto shutdown = std::async(std::launch::async, [&] { core->Shutdown(); });
    release->set_value();
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // When Shutdown returns, the queued task has already run, and a fresh core's limit is
    // kNoLimit.
    EXPECT_EQ(limit.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the task ran before the pool went";
    EXPECT_EQ(limit.get(), NimbraCore::kNoLimit);
}

TEST_F(Library, ProcessesWaitingAtShutdownHearEcanceledOnceInOrder)
{
    auto core = library_.makeCore();
    auto gate = core->parseProcessController();
    // With a process count of zero no waiter can start, so all three stay queued.
    gate->setProcessCount(0);
    std::mutex mutex;
    std::vector<std::string> heard;
    for (const char* name : {"a", "b", "c"})
        gate->waitForProcessStart([&, name](boost::system::error_code code) {
            std::lock_guard<std::mutex> lock(mutex);
            // "!" marks operation_canceled and "?" any other code.
            heard.push_back(std::string(name) + (code == boost::system::errc::operation_canceled ? "!" : "?"));
        });
    // The gate's last reference goes with the core's.
    gate.reset();
    // Shutdown must cancel each waiter exactly once, in the order they were queued.
    core->Shutdown();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(heard, (std::vector<std::string>{"a!", "b!", "c!"}));
}

TEST_F(Library, TheLastReferenceDroppedOnTheWorkingPoolTearsDownElsewhere)
{
    auto core = library_.makeCore();
    ASSERT_EQ(load(*core).code, Code::Success);
    // Shows that the core object itself is destroyed once the pool's reference goes.
    boost::weak_ptr<NimbraCore> watch = core;
    auto dropped = std::make_shared<std::promise<void>>();
    std::future<void> done = dropped->get_future();
    // The test keeps its own reference until the post has returned: the
    // teardown destroys the pool's loop, which the post still signals after
    // the handler is queued.
    auto testLetGo = std::make_shared<std::promise<void>>();
    std::shared_future<void> letGo = testLetGo->get_future().share();
    // The handler holds the last reference and drops it on the pool thread, which must still lead
    // to a full teardown.
    boost::asio::post(core->getWorkingService(), [owned = core, letGo, dropped]() mutable {
        letGo.wait();
        owned.reset();
        dropped->set_value();
    });
    // The test's reference goes before letGo opens, so the handler's copy is the last one.
    core.reset();
    testLetGo->set_value();
    done.wait();
    EXPECT_TRUE(watch.expired());
    // The database closes once the teardown ran: its exclusive lock goes.
    const std::string database = library_.file(".nimbra.sqlite");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // sqlite3 fails while the library still holds the database locked; the loop retries until it
    // can read or the deadline passes.
    while (runProcess({"sqlite3", database, "SELECT count(*) FROM meta;"}).exitCode != 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(sqlite(database, "SELECT count(*) FROM meta;"), "1\n");
}

namespace {

bool changeLocation(const std::wstring& from, const std::wstring& to)
{
    // Blocks until changeLocation's completion function reports whether the move worked.
    auto moved = std::make_shared<std::promise<bool>>();
    std::future<bool> result = moved->get_future();
    NimbraCore::changeLocation(from, to, [moved](bool ok) { moved->set_value(ok); });
    return result.get();
}

} // namespace

TEST_F(Library, ChangeLocationMovesTheFolderAndLeavesNothingBehindOnFailure)
{
    const fs::path root = library_.temp.path();
    const fs::path source = root / "lib";
    fs::create_directories(source / "jane");
    writeFile((source / "jane" / "a.jpg").string(), "x");
    fs::create_directories(root / "taken");

    // Refused moves: a target that exists, a target inside the source, which leaves no
    // intermediate folder, and a missing source.
    EXPECT_FALSE(changeLocation(source.wstring(), (root / "taken").wstring())) << "target exists";
    EXPECT_FALSE(changeLocation(source.wstring(), (source / "deeper" / "lib").wstring())) << "target inside";
    EXPECT_FALSE(fs::exists(source / "deeper"));
    EXPECT_FALSE(changeLocation((root / "missing").wstring(), (root / "new").wstring()));
    EXPECT_FALSE(fs::exists(root / "new"));

    // A target whose parents are missing gets them created; the files move with it and the source
    // is gone.
    EXPECT_TRUE(changeLocation(source.wstring(), (root / "a" / "b" / "lib").wstring()));
    EXPECT_EQ(readFile((root / "a" / "b" / "lib" / "jane" / "a.jpg").string()), "x");
    EXPECT_FALSE(fs::exists(source));

    // A move that fails (a read-only parent) removes the folders it made.
    fs::create_directories(root / "locked");
    // Read and execute only, so nothing can be created inside; full rights come back before the
    // checks so the temp folder can be cleaned.
    fs::permissions(root / "locked", fs::owner_read | fs::owner_exe);
    const bool movedIntoLocked =
        changeLocation((root / "a" / "b" / "lib").wstring(), (root / "locked" / "x" / "lib").wstring());
    fs::permissions(root / "locked", fs::owner_all);
    // Root ignores permission bits, so the failure is checked only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(movedIntoLocked);
        EXPECT_FALSE(fs::exists(root / "locked" / "x"));
        EXPECT_TRUE(fs::exists(root / "a" / "b" / "lib" / "jane" / "a.jpg"));
    }
}

TEST_F(Library, RemoveAndFilterChangesStandInMemoryWhenTheDatabaseRefuses)
{
    auto core = library_.makeCore();
    SubscriptionFilter noVideos;
    // A filter that differs from the default only in downloadVideos.
    noVideos.downloadVideos = false;

    // Before the load: the stub keeps nothing, memory changes.
    const auto early = core->getUsers()->createIfNotExist("early", Subscription::User, {});
    // Before the load the database is the stub: the filter still changes in memory, and removal
    // still empties the list.
    core->updateSubscriptionFilters(early, noVideos);
    EXPECT_EQ(early->filter(), noVideos);
    core->remove(early);
    EXPECT_TRUE(core->getUsers()->subscriptions().empty());

    ASSERT_EQ(load(*core).code, Code::Success);
    const auto jane = core->getUsers()->createIfNotExist("jane", Subscription::User, {});
    core->getDb()->addSubscription(jane);
    // Shutdown closes the database so sqlite3 can add triggers that abort every delete and every
    // update on subscriptions.
    core->Shutdown();
    const std::string database = library_.file(".nimbra.sqlite");
    sqlite(database, "CREATE TRIGGER keep BEFORE DELETE ON subscriptions BEGIN SELECT RAISE(ABORT, 'kept'); END;"
                     "CREATE TRIGGER frozen BEFORE UPDATE ON subscriptions BEGIN SELECT RAISE(ABORT, 'frozen'); END;");
    // Captured so the end can prove the stored rows are unchanged.
    const std::string before = sqlite(database, "SELECT hex(id), downloadVideos FROM subscriptions;");

    core = library_.makeCore();
    const LoadResult loaded = load(*core);
    ASSERT_EQ(loaded.handles.size(), 1u);
    const auto stored = loaded.handles[0]->subsription();
    // The trigger refuses the update, which is logged, yet the new filter stays on the in-memory
    // source.
    core->updateSubscriptionFilters(stored, noVideos);
    EXPECT_EQ(library_.logged(2, "NimbraCore", "updateSubscriptionFilters: database error: "), 1);
    EXPECT_EQ(stored->filter(), noVideos) << "the new filter stays in memory";
    // Removal is refused and logged the same way, and the source is still gone from memory.
    core->remove(core->getUsers()->subscriptions().at(0));
    EXPECT_EQ(library_.logged(2, "NimbraCore", "remove subscription: database error: "), 1);
    EXPECT_TRUE(core->getUsers()->subscriptions().empty());
    core->Shutdown();
    EXPECT_EQ(sqlite(database, "SELECT hex(id), downloadVideos FROM subscriptions;"), before);
}

namespace {

using TimePoint = NimbraCore::TimePoint;

// A local time on a fixed day (TZ is set by the test).
TimePoint at(int day, int hour)
{
    // A local time at hour on day, in a fixed month and year; tm_isdst -1 lets mktime decide
    // daylight saving.
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 5;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&time));
}

} // namespace

TEST_F(Library, LimitsAndTheDailyCounterFollowTheInjectedClock)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    auto core = library_.makeCore();
    // A negative limit or depth reads back as kNoLimit; kNoLimit, 0 and positive values read back
    // as given.
    for (const auto& [given, read] : std::vector<std::pair<int, int>>{
             {-5, NimbraCore::kNoLimit}, {NimbraCore::kNoLimit, NimbraCore::kNoLimit}, {0, 0}, {7, 7}}) {
        core->setDailyDownloadPostsLimit(given);
        EXPECT_EQ(core->getDailyDownloadPostsLimit(), read) << given;
        core->setDownloadDepth(given);
        EXPECT_EQ(core->getDownloadDepth(), read) << given;
    }

    TimePoint now = at(10, 14);
    // The clock returns now by reference, so changing now later moves the core's time.
    core->setClock([&] { return now; });
    // Before initDailyEventsCounter the count reads -1.
    EXPECT_EQ(core->getDailyDownloadPostsCount(), -1) << "no counter";

    std::vector<std::string> heard;
    const auto dayChanged = [&](const TimePoint& day) { heard.push_back(day == at(10, 0) ? "day:10" : "day:?"); };
    const auto countChanged = [&](unsigned long count) { heard.push_back("count:" + std::to_string(count)); };
    // Started from the previous day with count 7: the day moves to today at hour 0 and the count
    // restarts at 0, each reported once.
    core->initDailyEventsCounter(at(9, 20), 7, dayChanged, countChanged);
    EXPECT_EQ(heard, (std::vector<std::string>{"day:10", "count:0"})) << "yesterday's count starts today at 0";
    EXPECT_EQ(core->getDailyDownloadPostsCount(), 0);

    // A second init changes nothing: its count of 3 and its empty functions are ignored, and the
    // next event gives 1 through the first functions.
    core->initDailyEventsCounter(at(10, 1), 3, {}, {});
    core->registerDownloadEvent();
    EXPECT_EQ(heard.back(), "count:1") << "the first call's functions stay";
    EXPECT_EQ(core->getDailyDownloadPostsCount(), 1);

    // The next day: a day change, and the count is 1 again.
    heard.clear();
    now = at(11, 9);
    // On the next day the old counter reads 0 before any event; the event reports only a day
    // change that is not day 10, and the count becomes 1.
    EXPECT_EQ(core->getDailyDownloadPostsCount(), 0) << "yesterday's counter reads 0";
    core->registerDownloadEvent();
    EXPECT_EQ(heard, (std::vector<std::string>{"day:?"}));
    EXPECT_EQ(core->getDailyDownloadPostsCount(), 1);

    // A function may read the core: it is called without the core's lock.
    core->resetDailyEventsCounter();
    int readInside = -2;
    // After a reset an init with today's time and count 4 is taken, and the count function reads 5
    // from the core.
    core->initDailyEventsCounter(at(11, 1), 4, {}, [&](unsigned long) {
        readInside = core->getDailyDownloadPostsCount();
    });
    core->registerDownloadEvent();
    EXPECT_EQ(readInside, 5);

    core->resetDailyEventsCounter();
    heard.clear();
    // Today's time with count 7 after a reset: no function is called, and the count is 7.
    core->initDailyEventsCounter(at(11, 1), 7, dayChanged, countChanged);
    EXPECT_TRUE(heard.empty()) << "today's counter: nothing changed";
    EXPECT_EQ(core->getDailyDownloadPostsCount(), 7);
}

TEST_F(Library, TheUndownloadedQueueHoldsOnePostPerKey)
{
    auto core = library_.makeCore();
    orvane::instagram::InstagramElementDescription first, second;
    first.id = "1";
    second.id = "2";
    EXPECT_EQ(core->popUserUndownloadedPhoto("jane").id, "");
    // The second add replaces the first under the same key, a pop empties it, and a pop on an
    // empty key gives a post with an empty id.
    core->addUserUndownloadedPhoto("jane", first);
    core->addUserUndownloadedPhoto("jane", second);
    EXPECT_EQ(core->popUserUndownloadedPhoto("jane").id, "2");
    EXPECT_EQ(core->popUserUndownloadedPhoto("jane").id, "");
}

TEST_F(Library, AUserHandleReplaysTheDownloadedMediaInOrder)
{
    auto core = library_.makeCore();
    ASSERT_EQ(load(*core).code, Code::Success);
    const auto source = core->getUsers()->createIfNotExist("jane", Subscription::User, {});
    core->getDb()->addSubscription(source);
    for (int i = 1; i <= 5; ++i) {
        orvane::instagram::InstagramElementDescription post;
        post.id = std::to_string(i);
        post.displayUrl = "https://cdn/" + post.id + ".jpg";
        const auto photo = PhotoImpl::create(core, source, post, {}, L"jane/.thumb.nimbra/" + std::to_wstring(i),
                                             L"jane/" + std::to_wstring(i) + L".jpg");
        // Only the odd posts 1, 3 and 5 are downloaded, so the stored source holds three media.
        photo->setDownloaded(i % 2 == 1);
        photo->setDatabaseId(core->getDb()->addPhoto(photo));
    }
    const LoadResult loaded = load(*core);
    ASSERT_EQ(loaded.handles.size(), 1u);
    const auto stored = loaded.handles[0]->subsription();
    ASSERT_EQ(stored->totalMediaCount(), 3u);
    // Built twice: sorted, it proves the stored media are 1, 3 and 5; rebuilt, it keeps the
    // source's order to compare with the replay.
    std::vector<std::string> expected{"source jane"};
    for (int i = 0; i < 3; ++i)
        expected.push_back(stored->getPhotoAt(i)->element().id);
    expected.push_back("finished 0");
    std::sort(expected.begin() + 1, expected.end() - 1);
    EXPECT_EQ(expected, (std::vector<std::string>{"source jane", "1", "3", "5", "finished 0"}));
    expected.assign({"source jane"});
    for (int i = 0; i < 3; ++i)
        expected.push_back(stored->getPhotoAt(i)->element().id);
    expected.push_back("finished 0");

    auto done = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> replayed = done->get_future();
    // Shared by the three functions, which may run on another thread while the test waits on the
    // future.
    auto events = std::make_shared<std::vector<std::string>>();
    ApplicationContext::LoadUserCallback replay;
    replay.loadStarted = [events](const boost::shared_ptr<Subscription>& s) { events->push_back("source " + s->title()); };
    replay.photoLoaded = [events](const boost::shared_ptr<Photo>& p) { events->push_back(p->element().id); };
    replay.loadFinished = [events, done](Code code) {
        events->push_back("finished " + std::to_string(int(code)));
        done->set_value(*events);
    };
    // The replay reports the source, then each downloaded photo in the source's order, then
    // finished with code 0.
    loaded.handles[0]->load(replay);
    EXPECT_EQ(replayed.get(), expected) << "the downloaded media, in the source's order";

    // A throwing photo function ends the replay without its finished call.
    auto thrown = std::make_shared<std::promise<void>>();
    std::future<void> threw = thrown->get_future();
    ApplicationContext::LoadUserCallback failing;
    // The photo function signals and then throws; the replay must log "Loading data error" once
    // and never call finished.
    failing.photoLoaded = [thrown](const boost::shared_ptr<Photo>&) {
        thrown->set_value();
        throw std::runtime_error("caller failed");
    };
    failing.loadFinished = [](Code) { ADD_FAILURE() << "no finished call after a failure"; };
    loaded.handles[0]->load(failing);
    threw.wait();
    // The log line may come after threw is signalled, so it is polled until it shows or the
    // deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (library_.logged(2, "", "Loading data error") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(library_.logged(2, "", "Loading data error"), 1);
}

TEST(GeneralErrorCategory, NamesTheCancelledOperation)
{
    // Code 1 has its own message; any other value gets the category name followed by "error".
    const auto& category = getGeneralErrorCategory();
    EXPECT_STREQ(category.name(), "orvane.nimbra.general");
    EXPECT_EQ(category.message(1), "Operation cancelled");
    EXPECT_EQ(category.message(7), "orvane.nimbra.general error");
}

TEST_F(Library, SourceIntervalsAndAttributesFollowTheDatabase)
{
    auto core = library_.makeCore();
    ASSERT_EQ(load(*core).code, Code::Success);
    core->getDb()->addSubscription(core->getUsers()->createIfNotExist("jane", Subscription::User, {}));
    core->Shutdown();
    const std::string database = library_.file(".nimbra.sqlite");
    // Inserting an interval whose lastId is "bad" is refused, and so is every subscription update,
    // so such writes show up as logged errors.
    sqlite(database, "CREATE TRIGGER refuse BEFORE INSERT ON intervals WHEN NEW.lastId = 'bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                     "CREATE TRIGGER frozen BEFORE UPDATE ON subscriptions BEGIN SELECT RAISE(ABORT, 'frozen'); END;");

    core = library_.makeCore();
    ASSERT_EQ(load(*core).code, Code::Success);
    const SubscriptionImplPtr jane = core->getUsers()->subscriptions().at(0);
    // A source with no intervals gives an empty lastId and ts 0.
    EXPECT_EQ(jane->nextInterval().lastId, "");
    EXPECT_EQ(jane->nextInterval().ts, 0);
    jane->addInterval({"17", 1, 2});
    jane->addInterval({"9", 3, 4});
    jane->addInterval({"17", 5, 6});   // present: nothing written
    jane->addInterval({"bad", 7, 8});
    EXPECT_EQ(library_.logged(2, "SubscriptionImpl", "addInterval: can't add interval: "), 1);
    // The interval with the greatest lastId as a number wins, 17 over 9, so its depth is 2 from
    // the first add, not 6 from the repeat.
    EXPECT_EQ(jane->nextInterval().lastId, "17") << "the greatest number; the refused one is not in the set";
    EXPECT_EQ(jane->nextInterval().depth, 2);

    jane->attribute("absent", "");   // equal to the absent value: nothing written
    EXPECT_EQ(library_.logged(2, "SubscriptionImpl", "writeToDb: unexpected error: "), 0);
    // A new value is written; the frozen trigger makes the write fail once, and setting the same
    // value again writes nothing.
    jane->attribute("k", "v");
    EXPECT_EQ(library_.logged(2, "SubscriptionImpl", "writeToDb: unexpected error: "), 1);
    jane->attribute("k", "v");
    EXPECT_EQ(library_.logged(2, "SubscriptionImpl", "writeToDb: unexpected error: "), 1) << "unchanged: no write";

    const SubscriptionImplPtr bob = core->getUsers()->createIfNotExist("bob", Subscription::Tag, {});
    // bob is written once; only the two accepted intervals are stored, and both sources, with Tag
    // stored as 2 and User as 1.
    bob->writeToDb();
    core->Shutdown();
    EXPECT_EQ(sqlite(database, "SELECT lastId, ts, depth FROM intervals ORDER BY id;"), "17|1|2\n9|3|4\n");
    EXPECT_EQ(sqlite(database, "SELECT query, type FROM subscriptions ORDER BY query;"), "bob|2\njane|1\n");
}
