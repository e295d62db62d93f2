// Opening a photo library: a new core loads a library of 100 sources × 1,000
// photos (database open, every source and photo read, online backup),
// against the sqlite3 CLI reading the same tables and writing a backup.
// Target ratio 2.0 at most. Also reports the peak RSS and the replay of a
// 20,000-photo source through its user handle.
#include "support/bench_support.h"

#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscriptions.h"
#include "orvane/log.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>

#include <cstdio>
#include <future>
#include <string>

namespace {

namespace fs = boost::filesystem;
using namespace orvane::instagram2;

// Every core in this bench is made with these same settings, including an empty log pointer.
NimbraCoreSettings settings()
{
    return {2, boost::shared_ptr<orvane::Log>(), "nimbra"};
}

// Loads the library; the handles it reported.
std::vector<boost::shared_ptr<ApplicationContext::UserHandle>> load(NimbraCore& core)
{
    std::vector<boost::shared_ptr<ApplicationContext::UserHandle>> handles;
    // The code starts as UnexpectedError, so a load that returns without reporting a code counts
    // as a failure and ends the run.
    ApplicationContext::ErrorCode code = ApplicationContext::UnexpectedError;
    // The first callback collects each source handle and the second records the final code; wait()
    // blocks until the load is done, so both locals are set before they are read.
    core.load({[&](const boost::shared_ptr<ApplicationContext::UserHandle>& h) { handles.push_back(h); },
               [&](ApplicationContext::ErrorCode c) { code = c; }})
        .wait();
    if (code != ApplicationContext::Success) {
        std::fprintf(stderr, "library_load: the load ended with %d\n", int(code));
        std::exit(1);
    }
    return handles;
}

// Each source gets a user subscription and `photos` downloaded photos written straight to the
// database, with no network and no files on disk.
void fill(NimbraCore& core, int sources, int photos, const std::string& prefix)
{
    const auto database = core.getDb();
    for (int s = 0; s < sources; ++s) {
        const auto source = core.getUsers()->createIfNotExist(prefix + std::to_string(s), Subscription::User, {});
        database->addSubscription(source);
        for (int p = 0; p < photos; ++p) {
            orvane::instagram::InstagramElementDescription post;
            // Ids are unique across sources, for example source 3, photo 42 gives "3000042_17".
            post.id = std::to_string(s * 1000000 + p) + "_17";
            // Each photo of a source gets its own time, one second apart.
            post.takenAt = 1600000000 + p;
            post.caption = "caption of post " + post.id + " #tag";
            post.ownerUsername = prefix + std::to_string(s);
            post.displayUrl = "https://cdn.svc.test/" + post.id + ".jpg";
            post.permalink = "https://www.svc.test/p/" + post.id + "/";
            const std::wstring name = std::to_wstring(p);
            const auto photo = PhotoImpl::create(boost::shared_ptr<NimbraCore>(), source, post, {},
                                                 L"u/.thumb.nimbra/" + name + L".jpg", L"u/" + name + L".jpg");
            // The photo is marked downloaded before it is stored, and the id the database returns
            // is set back on it.
            photo->setDownloaded(true);
            photo->setDatabaseId(database->addPhoto(photo));
        }
    }
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("framory-library-bench-%%%%%%");
    const fs::path big = dir / "big";
    const fs::path library = dir / "library";
    fs::create_directories(library);
    {
        auto core = NimbraCore::create(library.wstring(), false, settings());
        load(*core);
        fill(*core, 100, 1000, "user");
    }
    {
        auto core = NimbraCore::create(big.wstring(), false, settings());
        load(*core);
        fill(*core, 1, 20000, "big");
    }
    // The peer reads the same sqlite file that the core filled.
    const std::string database = (library / ".nimbra.sqlite").string();
    const std::string peerBackup = (dir / "peer.backup").string();

    std::size_t reported = 0;
    // Each timed run of ours creates a new core, so every run is a full open and load, not a
    // reuse.
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            auto core = NimbraCore::create(library.wstring(), false, settings());
            reported = load(*core).size();
        },
        [&] {
            // printf puts each quoted string on its own line, so sqlite3 runs four full-table
            // SELECTs and then an online backup, with its output thrown away.
            framory::bench::timePeer("printf '%s\\n' 'SELECT * FROM meta;' 'SELECT * FROM subscriptions;' "
                                     "'SELECT * FROM photos;' 'SELECT * FROM intervals;' '.backup " +
                                     peerBackup + "' | sqlite3 " + database + " > /dev/null");
        });
    framory::bench::requireSame("sources", std::to_string(reported), "100");

    // The replay of one large source.
    auto core = NimbraCore::create(big.wstring(), false, settings());
    // The large library's load is untimed; only the replay below is measured.
    const auto handles = load(*core);
    std::promise<std::size_t> replayed;
    std::size_t photos = 0;
    ApplicationContext::LoadUserCallback replay;
    replay.photoLoaded = [&](const boost::shared_ptr<Photo>&) { ++photos; };
    // The finish code is ignored here; the photo count is checked against 20000 after the replay.
    replay.loadFinished = [&](ApplicationContext::ErrorCode) { replayed.set_value(photos); };
    std::size_t count = 0;
    const double replaySeconds = framory::bench::timeSeconds([&] {
        handles.at(0)->load(replay);
        count = replayed.get_future().get();
    });
    framory::bench::requireSame("replayed photos", std::to_string(count), "20000");
    // The core is released before its folder is removed below.
    core.reset();

    rusage usage{};
    // ru_maxrss is the peak over the whole process, in KiB on Linux, so it covers the fill and the
    // replay as well as the timed loads.
    getrusage(RUSAGE_SELF, &usage);
    fs::remove_all(dir);
    std::printf("library_load: ratio %.3f (ours %.3f s, peer %.3f s, peak RSS %.1f MiB, replay of 20000 photos %.3f s)\n",
                timings.ours / timings.peer, timings.ours, timings.peer, usage.ru_maxrss / 1024.0, replaySeconds);
    // The ratio is only printed, never compared with a target, so a slow result still exits with
    // 0.
    return 0;
}
