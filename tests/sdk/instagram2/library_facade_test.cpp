// The library's facade over temporary folders: database names, the load's
// codes, the replay of a stored source, the limits and the operations that
// take empty or unknown sources.
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/instagram_parse_process.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"

#include "library_fixture.h"
#include "support/run_process.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <future>
#include <optional>

using namespace orvane::instagram2;
using namespace framory::test;
namespace fs = boost::filesystem;
using Code = ApplicationContext::ErrorCode;

namespace {

// Holds what one load reports: every handle passed to the first callback, and the code passed to
// the finishing callback. The code stays empty if the finishing callback never ran, so comparing
// it with a Code fails instead of matching.
struct Loaded {
    std::vector<boost::shared_ptr<ApplicationContext::UserHandle>> handles;
    std::optional<Code> code;
};

// Runs library.load with one callback that appends each handed-out user handle and one that stores
// the final code, waits on what load returns, then returns a copy. Both lambdas capture a
// shared_ptr, so the state they write stays alive however long the library keeps copies of the
// callbacks.
Loaded load(ApplicationContext& library)
{
    auto loaded = std::make_shared<Loaded>();
    library
        .load({[loaded](const boost::shared_ptr<ApplicationContext::UserHandle>& h) { loaded->handles.push_back(h); },
               [loaded](Code code) { loaded->code = code; }})
        .wait();
    return *loaded;
}

boost::shared_ptr<ApplicationContext> open(LibraryFixture& fixture, const std::string& name)
{
    // Creates a context over the fixture's folder with the settings {2, fixture.log, name, {}}.
    // The name picks the database file name, as the first test checks, and the log goes to the
    // fixture's file so that tests can count its lines.
    return ApplicationContext::create(fixture.folder, false, {2, fixture.log, name, {}});
}

} // namespace

TEST(LibraryFacade, NamesItsDatabaseAndEndsTheLoadWithItsCode)
{
    // In each case an empty version means no database beforehand. An empty name falls back to
    // ".nimbra.sqlite". A stored version of 21 is expected to end the load with
    // DatabaseVersionDowngrading, and 9 with DatabaseUnsupportedVersion; every case expects no
    // handles.
    const struct {
        std::string name;
        std::string version;   // of a database made beforehand; "" for none
        std::string file;
        Code code;
    } cases[] = {
        {"lib", "", ".lib.sqlite", Code::Success},
        {"", "", ".nimbra.sqlite", Code::Success},
        {"", "21", ".nimbra.sqlite", Code::DatabaseVersionDowngrading},
        {"", "9", ".nimbra.sqlite", Code::DatabaseUnsupportedVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.version);
        // A new fixture for each case gives it its own temporary folder, so a database made for
        // one case cannot reach the next.
        LibraryFixture fixture;
        if (!c.version.empty()) {
            fs::create_directories(fixture.folder);
            // The sqlite3 CLI builds a database with only a meta table. The version is spliced
            // into the INSERT unquoted, so it is stored as a number and not as text.
            const ProcessResult made = runProcess(
                {"sqlite3", fixture.file(c.file),
                 "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                 "INSERT INTO meta VALUES ('version', " + c.version + ");"});
            ASSERT_EQ(made.exitCode, 0) << made.errors;
        }
        const auto library = open(fixture, c.name);
        // The file name is known before any load, and it is checked here against the name the case
        // gives.
        EXPECT_EQ(library->databaseFileName(), c.file);
        const Loaded loaded = load(*library);
        EXPECT_EQ(loaded.code, c.code);
        EXPECT_TRUE(loaded.handles.empty());
        // The file exists after the load in every case, including those that fail, where it was
        // made beforehand.
        EXPECT_TRUE(fs::exists(fixture.file(c.file)));
        library->Shutdown();
    }
}

TEST(LibraryFacade, ReplaysTheDownloadedMediaOfAStoredSourceInFilingOrder)
{
    LibraryFixture fixture;
    {
        const auto library = open(fixture, "");
        ASSERT_EQ(load(*library).code, Code::Success);
        const auto core = library->core();
        // The source must have its database identifier before the photos are added, because
        // addPhoto is given photos that belong to this source.
        const auto source = core->getUsers()->createIfNotExist("harbour_views", Subscription::User, {});
        source->setDatabaseIdentifier(core->getDb()->addSubscription(source));
        // Four posts with ids "1_7" to "4_7", each with its own file name built from i.
        for (int i = 1; i <= 4; ++i) {
            orvane::instagram::InstagramElementDescription post;
            post.id = std::to_string(i) + "_7";
            post.takenAt = 1577865900 + i;
            post.displayUrl = "https://i.svc.test/" + post.id + ".jpg";
            const auto photo = PhotoImpl::create(core, source, post, {}, L"t" + std::to_wstring(i),
                                                 L"harbour_views/" + std::to_wstring(i) + L".jpg");
            photo->setDownloaded(i != 3);   // the third is still to be downloaded
            photo->setDatabaseId(core->getDb()->addPhoto(photo));
        }
        library->Shutdown();
    }
    const auto library = open(fixture, "");
    const Loaded loaded = load(*library);
    ASSERT_EQ(loaded.code, Code::Success);
    ASSERT_EQ(loaded.handles.size(), 1u);
    const auto stored = loaded.handles[0]->subsription();
    // Three of the four posts come back, which matches the count of posts marked as downloaded.
    ASSERT_EQ(stored->totalMediaCount(), 3u);

    // The expected sequence is the start event with the source title, then the ids in getPhotoAt
    // order 0 to 2, then "finished 0"; the test expects Success to convert to 0.
    std::vector<std::string> expected{"started harbour_views"};
    for (int i = 0; i < 3; ++i)
        expected.push_back(stored->getPhotoAt(i)->element().id);
    expected.push_back("finished 0");
    // The callbacks capture shared pointers, so the vector and the promise stay valid on whatever
    // thread the handle runs them.
    auto events = std::make_shared<std::vector<std::string>>();
    auto done = std::make_shared<std::promise<void>>();
    ApplicationContext::LoadUserCallback replay;
    replay.loadStarted = [events](const boost::shared_ptr<Subscription>& s) { events->push_back("started " + s->title()); };
    replay.photoLoaded = [events](const boost::shared_ptr<Photo>& p) { events->push_back(p->element().id); };
    // Fulfilling the promise here is what lets the bounded wait below end.
    replay.loadFinished = [events, done](Code code) {
        events->push_back("finished " + std::to_string(int(code)));
        done->set_value();
    };
    // The marker is absent from expected, so any call to photoDownloaded during a replay fails the
    // comparison.
    replay.photoDownloaded = [events](const boost::shared_ptr<Photo>&) { events->push_back("downloaded?"); };
    loaded.handles[0]->load(replay);
    // Bounding the wait at 30 seconds makes a replay that never finishes fail instead of hanging
    // the run.
    ASSERT_EQ(done->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(*events, expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "3_7"), 0) << "the pending post is not replayed";

    // A record with every function empty is valid.
    loaded.handles[0]->load({});
    library->Shutdown();
}

TEST(LibraryFacade, ForwardsLimitsAndIgnoresEmptyOrUnknownSources)
{
    LibraryFixture fixture;
    const auto library = open(fixture, "");
    ASSERT_EQ(load(*library).code, Code::Success);

    // A negative depth reads back as 2147483647, the largest int, while 3 reads back unchanged.
    library->setDownloadDepth(-5);
    EXPECT_EQ(library->getDownloadDepth(), 2147483647);
    library->setDownloadDepth(3);
    EXPECT_EQ(library->getDownloadDepth(), 3);
    library->setDailyDownloadPostsLimit(0);
    EXPECT_EQ(library->getDailyDownloadPostsLimit(), 0);
    EXPECT_EQ(library->getDailyDownloadPostsCount(), -1) << "no counter before it is started";
    // Starting the counter with a count of 4 is what makes the daily count read 4 instead of -1.
    library->initDailyEventsCounter(std::chrono::system_clock::now(), 4, {}, {});
    EXPECT_EQ(library->getDailyDownloadPostsCount(), 4);
    EXPECT_EQ(library->getSimultaneousProcessCount(), 2);
    library->setSimultaneousProcessCount(3);
    EXPECT_EQ(library->getSimultaneousProcessCount(), 3);

    // The known source is registered in the users list. The unknown one is made directly and never
    // added.
    const auto known = library->core()->getUsers()->createIfNotExist("harbour_views", Subscription::User, {});
    const auto unknown = SubscriptionImpl::create(library->core());
    unknown->setTitle("someone_else");
    SubscriptionFilter onlyVideos;
    onlyVideos.downloadPhotos = false;
    // Null and unknown sources go through remove and updateSubscriptionFilters. The checks show
    // nothing changed: there is still one subscription, and both filters still equal a default
    // SubscriptionFilter.
    library->remove(nullptr);
    library->updateSubscriptionFilters(nullptr, onlyVideos);
    library->updateSubscriptionFilters(unknown, onlyVideos);
    library->remove(unknown);
    EXPECT_EQ(library->core()->getUsers()->subscriptions().size(), 1u);
    EXPECT_TRUE(known->filter() == SubscriptionFilter{});
    EXPECT_TRUE(unknown->filter() == SubscriptionFilter{});
    library->Shutdown();
}

TEST(LibraryFacade, ParseProcessesCountThemselvesInTheLog)
{
    LibraryFixture fixture;
    // A bare core made by the fixture, with no ApplicationContext around it.
    const auto core = fixture.makeCore();
    auto first = InstagramParseProcess::create(core, "#sunset", {}, {});
    auto second = InstagramParseProcess::create(core, "loc:1234", {}, {});
    // Destroying the first process while the second lives shows the counter going 1, 2, then back
    // to 1 in the destroy line, logged at level 4.
    first.reset();
    EXPECT_EQ(fixture.logged(4, "", "[InstagramParseProcess] create: #sunset, counter: 1"), 1);
    EXPECT_EQ(fixture.logged(4, "", "[InstagramParseProcess] create: loc:1234, counter: 2"), 1);
    EXPECT_EQ(fixture.logged(4, "", "[InstagramParseProcess] destroy: #sunset, counter: 1"), 1);
}

TEST(LibraryFacade, ForwardsTheSignInStepsToTheCore)
{
    // A shut-down core answers each step at once with NotAuthorized: the
    // answer shows the step reached the core without a service behind it.
    LibraryFixture fixture;
    const auto library = open(fixture, "");
    // The context is shut down before any step runs, so every step meets a core without a service
    // behind it.
    library->Shutdown();
    using Step = std::function<void(const ApplicationContext::AuthCallback&)>;
    const std::pair<const char*, Step> steps[] = {
        {"performAuth", [&](const auto& cb) { library->performAuth("harbour_views", "secret", cb); }},
        {"authTwoFactor", [&](const auto& cb) { library->authTwoFactor("123456", cb); }},
        {"authTwoFactorResend", [&](const auto& cb) { library->authTwoFactorResend(cb); }},
        {"checkpointSelect", [&](const auto& cb) { library->checkpointSelect(1, cb); }},
        {"checkpointConfirm", [&](const auto& cb) { library->checkpointConfirm("123456", cb); }},
        {"checkAuth", [&](const auto& cb) { library->checkAuth(cb); }},
    };
    for (const auto& [name, step] : steps) {
        // The check runs right after the step with no waiting, so the callback must have run once,
        // before the step returned.
        std::vector<ApplicationContext::AuthState> states;
        step([&states](ApplicationContext::AuthState state, const std::string&, const std::string&) {
            states.push_back(state);
        });
        EXPECT_EQ(states, std::vector<ApplicationContext::AuthState>{ApplicationContext::NotAuthorized}) << name;
    }
    library->logOut();
    // The log must not contain "Perform logout" after a logOut on a shut-down context.
    EXPECT_EQ(fixture.logText().find("Perform logout"), std::string::npos) << "no sign-out after shutdown";
}
