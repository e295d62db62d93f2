/*
 * Runs DownloadManager against real transfers from an nginx server that serves media generated
 * once per suite: 40 KiB of seeded random bytes, a 64x48 JPEG and a one-second H.264 clip. Each
 * test builds a manager on the fixture's HTTP context with a stubbed free-space function and
 * queues photos whose target files live in a fresh temporary folder. Callbacks arrive on other
 * threads, so Outcomes records them as "caption:state" strings under a mutex and lets the test
 * block until enough have come. The tests check the five-slot limit and turn-taking between keys,
 * along with tagging and file times. They also check reuse of files already in place, refusal
 * reasons, resumption, and shutdown while transfers are running.
 */
#include "orvane/instagram2/download_manager.h"

#include "orvane/controller.h"
#include "orvane/encoding.h"
#include "orvane/http/http_context.h"
#include "orvane/instagram2/photo_impl.h"
#include "support/file_contents.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/range_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using framory::test::runProcess;
using framory::test::TempDir;
using orvane::instagram2::DownloadManager;
using orvane::instagram2::PhotoImpl;
using State = DownloadManager::State;

// Every test post carries this taken time, and completed files must end with it as their
// modification time.
constexpr std::int64_t kPostTime = 1600000000;
// Upper bound for any wait on callbacks or slot release, so a hang fails the test instead of
// blocking it.
constexpr auto kDeadline = std::chrono::seconds(60);

// sha256sum prints the 64 hex digits of the digest first, so that prefix compares file contents.
std::string sha256(const std::string& file)
{
    return runProcess({"sha256sum", file}).output.substr(0, 64);
}

// Outcomes in the order the callbacks ran, by the photo's caption.
class Outcomes {
public:
    DownloadManager::Callback callback()
    {
        // The callback may run on any thread; the lock orders the pushes, and notify wakes a
        // wait() in progress.
        return [this](State state, const boost::shared_ptr<PhotoImpl>& photo) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(photo->element().caption + ":" + std::to_string(state));
            changed_.notify_all();
        };
    }
    // Waits for `count` outcomes.
    std::vector<std::string> wait(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // On timeout the expectation fails but whatever has arrived is still returned, so later
        // comparisons show what was missing.
        EXPECT_TRUE(changed_.wait_for(lock, kDeadline, [&] { return seen_.size() >= count; }))
            << "outcomes: " << seen_.size();
        return seen_;
    }
    std::vector<std::string> now()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;
};

class DownloadManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Media and the server are shared by the whole suite and built once, so generation and
        // server start are not paid per test.
        media_ = new TempDir;
        const std::string dir = media_->path().string();
        framory::test::ProcessResult made = runProcess(
            {"python3", "-c",
             "import sys, random\n"
             "random.seed(7)\n"
             "open(sys.argv[1] + '/slow.bin', 'wb').write(bytes(random.getrandbits(8) for _ in range(40 * 1024)))\n",
             dir});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        made = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0xC81E5A:size=64x48", "-frames:v",
                           "1", dir + "/photo.jpg"});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        made = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", dir + "/clip.mp4"});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        // The server presents a certificate from the test's trusted set, so the manager's HTTPS
        // client accepts it.
        nginx_ = new framory::test::NginxFileServer(dir, "32k", &framory::test::trustedCertificates());
    }
    static void TearDownTestSuite()
    {
        delete nginx_;
        delete media_;
    }

    boost::shared_ptr<DownloadManager> manager(std::uint64_t freeBytes = 1ull << 40)
    {
        // The default of 1 TiB free is far above the 50000000-byte floor the refusal tests probe.
        return DownloadManager::create(context_, [freeBytes](const std::wstring&) { return freeBytes; });
    }

    boost::shared_ptr<PhotoImpl> photo(const std::string& caption, const std::string& url, bool video = false)
    {
        orvane::instagram::InstagramElementDescription post;
        post.id = caption + "_1";
        post.caption = caption;
        post.takenAt = kPostTime;
        post.ownerUsername = "alice";
        post.isVideo = video;
        (video ? post.videoUrl : post.displayUrl) = url;
        // Files are named after the caption in this test's own folder, with the thumbnail path
        // beside them.
        const std::string file = target_.file(caption + (video ? ".mp4" : ".jpg"));
        return PhotoImpl::create(nullptr, nullptr, post, {}, orvane::utf8_to_wstring(file + ".thumb"),
                                 orvane::utf8_to_wstring(file));
    }

    static std::string media(const std::string& name) { return media_->file(name); }
    static std::string url(const std::string& path) { return nginx_->url(path); }

    std::vector<std::string> targetFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(target_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Raw pointers set in SetUpTestSuite and deleted in TearDownTestSuite.
    static TempDir* media_;
    static framory::test::NginxFileServer* nginx_;
    orvane::http::HttpApplicationContext context_;
    TempDir target_;
    Outcomes outcomes_;
};

TempDir* DownloadManagerTest::media_ = nullptr;
framory::test::NginxFileServer* DownloadManagerTest::nginx_ = nullptr;

TEST_F(DownloadManagerTest, FiveRunAtOnceAndTheSixthWaitsForASlot)
{
    auto downloads = manager();
    for (int i = 1; i <= 6; ++i)
        downloads->add("key", photo("p" + std::to_string(i), url("/slow/slow.bin")), nullptr, outcomes_.callback());
    // liveDownloaders() counts live transfers process-wide. It reads 5 right after six adds, so
    // the sixth waits in the queue.
    EXPECT_EQ(DownloadManager::liveDownloaders(), 5);
    const auto seen = outcomes_.wait(6);
    EXPECT_EQ(seen.size(), 6u);
    for (int i = 1; i <= 6; ++i) {
        const std::string file = target_.file("p" + std::to_string(i) + ".jpg");
        EXPECT_EQ(sha256(file), sha256(media("slow.bin"))) << file;
    }
    // Only final names: every part file became one.
    EXPECT_EQ(targetFiles().size(), 6u);
}

TEST_F(DownloadManagerTest, KeysAreServedInTurn)
{
    struct Order {
        std::vector<std::string> queued;
        std::vector<std::string> started;
    } orders[] = {
        {{"A1", "A2", "A3", "B1", "C1"}, {"A1", "B1", "C1", "A2", "A3"}},
        // Emptying key A passes key B over for one turn.
        {{"A1", "B1", "B2", "C1"}, {"A1", "C1", "B1", "B2"}},
    };
    int round = 0;
    for (const Order& order : orders) {
        Outcomes busy, queued;
        auto downloads = manager();
        // Files of their own each round: a file already in place is kept
        // without a transfer and would free its slot at once.
        ++round;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "busy" + std::to_string(round) + "_" + std::to_string(i);
            downloads->add("busy", photo(name, url("/slow/slow.bin")), nullptr, busy.callback());
        }
        // Cancelled tasks end the moment they start: their outcomes come in
        // the order of their start.
        auto cancelled = orvane::Controller::createImpl();
        cancelled->cancel();
        for (const std::string& name : order.queued)
            downloads->add(name.substr(0, 1), photo(name, url("/photo.jpg")), cancelled, queued.callback());
        std::vector<std::string> expected;
        for (const std::string& name : order.started)
            expected.push_back(name + ":" + std::to_string(DownloadManager::Cancelled));
        // Cancelled is state 2, so each expected entry reads like "A1:2".
        EXPECT_EQ(queued.wait(expected.size()), expected);
        // The busy transfers are awaited so the next round does not start with slots still taken.
        busy.wait(5);
    }
}

TEST_F(DownloadManagerTest, CompletedFilesCarryThePostsTimeAndTags)
{
    auto downloads = manager();
    downloads->add("k", photo("jpeg", url("/photo.jpg")), nullptr, outcomes_.callback());
    downloads->add("k", photo("video", url("/clip.mp4"), true), nullptr, outcomes_.callback());
    const auto seen = outcomes_.wait(2);
    // Both end with state 0, the same value State::Success has in the thread test.
    EXPECT_EQ(seen, (std::vector<std::string>{"jpeg:0", "video:0"}));

    const std::string jpeg = target_.file("jpeg.jpg");
    const std::string video = target_.file("video.mp4");
    for (const std::string& file : {jpeg, video}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mtime, kPostTime) << file;
    }
    // Only the JPEG gets EXIF data, and the caption must appear in it.
    const auto tags = runProcess({"exiftool", "-s", "-EXIF:all", jpeg});
    EXPECT_NE(tags.output.find("jpeg"), std::string::npos) << tags.output;
    // The video keeps the server's bytes unchanged and a playable H.264 stream with no EXIF tags;
    // only its modification time is set.
    EXPECT_EQ(sha256(video), sha256(media("clip.mp4")));
    const auto probe = runProcess({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", video});
    EXPECT_EQ(probe.output, "h264\n") << probe.errors;
    EXPECT_EQ(runProcess({"exiftool", "-s", "-EXIF:all", video}).output, "");
}

// Tagging rewrites the file: it must not hold up the I/O thread's transfers,
// and the callback sees the file complete.
TEST_F(DownloadManagerTest, APhotoIsTaggedAndTimedBeforeItsCallbackOffTheIoThread)
{
    std::promise<std::thread::id> io;
    // A job posted on the I/O context reports that thread's id, which the callback's thread must
    // then differ from.
    boost::asio::post(context_.ioContext(), [&io] { io.set_value(std::this_thread::get_id()); });
    const std::thread::id ioThread = io.get_future().get();
    const std::string file = target_.file("tagged.jpg");
    struct Seen {
        std::thread::id thread;
        std::time_t time = 0;
        std::string artist;
    };
    std::promise<Seen> seen;
    auto downloads = manager();
    downloads->add("k", photo("tagged", url("/photo.jpg")), nullptr, [&](State state, const auto&) {
        EXPECT_EQ(state, State::Success);
        struct stat info {};
        ::stat(file.c_str(), &info);
        // Everything is read inside the callback, proving the time and the Artist tag (the owner's
        // name) are already on disk when it runs.
        seen.set_value({std::this_thread::get_id(), info.st_mtime,
                        runProcess({"exiftool", "-s3", "-Artist", file}).output});
    });
    auto arrived = seen.get_future();
    ASSERT_EQ(arrived.wait_for(kDeadline), std::future_status::ready);
    const Seen at = arrived.get();
    EXPECT_NE(at.thread, ioThread);
    EXPECT_EQ(at.time, kPostTime);
    EXPECT_EQ(at.artist, "alice\n");
}

// A run killed after a file took its final name (only a whole transfer
// does) but before the library recorded it leaves the photo pending: the
// next run's task keeps that file, tagged as a fetched one, and asks for
// nothing.
TEST_F(DownloadManagerTest, AFileAlreadyAtItsNameIsKeptWithoutAFetch)
{
    const std::string file = target_.file("kept.jpg");
    // The final name already exists before the task is added; the server's request count must stay
    // the same.
    boost::filesystem::copy_file(media("photo.jpg"), file);
    const std::size_t requests = nginx_->requests().size();
    auto downloads = manager();
    downloads->add("k", photo("kept", url("/photo.jpg")), nullptr, outcomes_.callback());
    EXPECT_EQ(outcomes_.wait(1), std::vector<std::string>{"kept:0"});
    EXPECT_EQ(nginx_->requests().size(), requests);
    EXPECT_EQ(runProcess({"exiftool", "-s3", "-Artist", file}).output, "alice\n");
    // The kept file is the only file in the folder; no part file was created.
    EXPECT_EQ(targetFiles(), std::vector<std::string>{"kept.jpg"});
}

// Media fetched already (as the post's thumbnail) take no transfer: written
// whole, tagged and timed, reported in the order they were handed over.
TEST_F(DownloadManagerTest, FetchedMediaAreWrittenTaggedAndReportedInOrderWithoutATransfer)
{
    const std::string jpeg = framory::test::readFile(media("photo.jpg"));
    // All eight tasks share one immutable buffer of the JPEG's bytes.
    const auto bytes = boost::make_shared<const std::vector<unsigned char>>(jpeg.begin(), jpeg.end());
    const std::size_t requests = nginx_->requests().size();
    auto downloads = manager();
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i);
        downloads->addFetched(photo(name, url("/photo.jpg")), nullptr, outcomes_.callback(), bytes);
        expected.push_back(name + ":0");
    }
    // Outcomes must come back in the order the eight fetched items were handed over.
    EXPECT_EQ(outcomes_.wait(expected.size()), expected);
    for (const std::string name : {"f0", "f7"}) {
        const std::string file = target_.file(name + ".jpg");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mtime, kPostTime) << file;
        // -s3 prints bare values one per line: the owner as Artist, then the width of the
        // generated 64-pixel image.
        EXPECT_EQ(runProcess({"exiftool", "-s3", "-Artist", "-ImageWidth", file}).output, "alice\n64\n");
    }
    EXPECT_EQ(nginx_->requests().size(), requests);

    // No room, or no folder to write in: nothing is left behind.
    struct {
        const char* what;
        std::uint64_t freeBytes;
        std::string folder;
        std::string expected;
    } cases[] = {{"no room", 50000000, "", "n:1"}, {"no folder", 1ull << 40, "gone/", "n:4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir target;
        orvane::instagram::InstagramElementDescription post;
        post.id = "n_1";
        post.caption = "n";
        post.displayUrl = url("/photo.jpg");
        const std::string file = target.file(c.folder + "n.jpg");
        Outcomes outcomes;
        manager(c.freeBytes)->addFetched(PhotoImpl::create(nullptr, nullptr, post, {}, {}, orvane::utf8_to_wstring(file)),
                                         nullptr, outcomes.callback(), bytes);
        EXPECT_EQ(outcomes.wait(1), std::vector<std::string>{c.expected});
        // Nothing may be written in either case, not even a partial file.
        EXPECT_TRUE(boost::filesystem::is_empty(target.path()));
    }
}

TEST_F(DownloadManagerTest, TasksThatCannotStartEndWithTheirReason)
{
    struct Case {
        const char* what;
        std::uint64_t freeBytes;
        bool cancelled;
        std::string url;
        std::string expected;
    } cases[] = {
        {"cancelled before the start", 1ull << 40, true, url("/photo.jpg"), "c:2"},
        {"exactly the floor", 50000000, false, url("/photo.jpg"), "c:1"},
        {"space comes before cancel", 50000000, true, url("/photo.jpg"), "c:1"},
        {"one byte above the floor", 50000001, false, url("/photo.jpg"), "c:0"},
        {"not found", 1ull << 40, false, url("/missing.jpg"), "c:3"},
        {"not a web address", 1ull << 40, false, "file://" + media("photo.jpg"), "c:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcomes outcomes;
        auto downloads = manager(c.freeBytes);
        auto controller = orvane::Controller::createImpl();
        if (c.cancelled)
            controller->cancel();
        const std::size_t requests = nginx_->requests().size();
        auto item = photo("c", c.url);
        downloads->add("k", item, controller, outcomes.callback());
        EXPECT_EQ(outcomes.wait(1), std::vector<std::string>{c.expected});
        // Only a successful case leaves c.jpg, and it is removed so the next case starts with an
        // empty folder.
        const bool success = c.expected == "c:0";
        EXPECT_EQ(boost::filesystem::exists(target_.file("c.jpg")), success);
        if (success)
            boost::filesystem::remove(target_.file("c.jpg"));
        EXPECT_EQ(targetFiles().size(), 0u);
        // A file: address must be refused without reaching the server.
        if (c.url.rfind("file:", 0) == 0)
            EXPECT_EQ(nginx_->requests().size(), requests);
    }
}

TEST_F(DownloadManagerTest, AFailingSpaceQueryEndsTheTaskWithoutLosingTheSlot)
{
    auto downloads = DownloadManager::create(context_, [](const std::wstring&) -> std::uint64_t {
        throw std::runtime_error("no such volume");
    });
    // Seven tasks is more than the five slots, so if a failed space query kept its slot the last
    // two would never start and the wait would time out.
    for (int i = 0; i < 7; ++i)
        downloads->add("k", photo("s" + std::to_string(i), url("/photo.jpg")), nullptr, outcomes_.callback());
    const auto seen = outcomes_.wait(7);
    for (const std::string& outcome : seen)
        EXPECT_EQ(outcome.substr(outcome.size() - 2), ":4");
}

TEST_F(DownloadManagerTest, ABrokenConnectionResumesToTheWholeFile)
{
    // The range server is scripted over two responses; the task must still finish with a file
    // whose digest matches the whole source.
    framory::test::RangeServer server(media("slow.bin"), R"([{"send": 1000}, {}])");
    auto downloads = manager();
    downloads->add("k", photo("resumed", server.url()), nullptr, outcomes_.callback());
    EXPECT_EQ(outcomes_.wait(1), std::vector<std::string>{"resumed:0"});
    EXPECT_EQ(sha256(target_.file("resumed.jpg")), sha256(media("slow.bin")));
}

TEST_F(DownloadManagerTest, ShutdownDropsEverythingAndFreesEverySlot)
{
    auto downloads = manager();
    Outcomes dropped;
    for (int i = 0; i < 7; ++i)
        downloads->add("old", photo("old" + std::to_string(i), url("/slow/slow.bin")), nullptr, dropped.callback());
    // Seven adds fill the five slots and queue two; shutdown must release all five before it
    // returns.
    EXPECT_EQ(DownloadManager::liveDownloaders(), 5);
    downloads->shutdown();
    EXPECT_EQ(DownloadManager::liveDownloaders(), 0);

    for (int i = 0; i < 5; ++i)
        downloads->add("new", photo("new" + std::to_string(i), url("/slow/slow.bin")), nullptr, outcomes_.callback());
    EXPECT_EQ(DownloadManager::liveDownloaders(), 5);
    EXPECT_EQ(outcomes_.wait(5).size(), 5u);
    // Dropped tasks never call back, queued or running.
    EXPECT_TRUE(dropped.now().empty());
    // No part file of the dropped transfers is left.
    for (const std::string& name : targetFiles())
        EXPECT_EQ(name.rfind("new", 0), 0u) << name;
}

// Completions start queued transfers on the I/O thread while shutdown runs
// on this one: each transfer ends once, whichever came first.
TEST_F(DownloadManagerTest, ShutdownAmidStartsFromCompletionsEndsEachTransferOnce)
{
    // Small files finish quickly, so queued tasks keep starting from completions on the I/O
    // thread. Shutting down after 1, 6 and 11 outcomes hits that race at different points.
    for (int round = 0; round < 3; ++round) {
        auto downloads = manager();
        Outcomes dropped;
        for (int i = 0; i < 30; ++i)
            downloads->add("k" + std::to_string(i % 3), photo("r" + std::to_string(i), url("/photo.jpg")), nullptr,
                           dropped.callback());
        dropped.wait(5 * round + 1);
        downloads->shutdown();

        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        // Transfers ending on the I/O thread may release their slots after shutdown returns, so
        // the count is polled up to the deadline.
        while (DownloadManager::liveDownloaders() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(DownloadManager::liveDownloaders(), 0);
        std::vector<std::string> seen = dropped.now();
        // Captions are unique, so after sorting any two equal adjacent entries mean one transfer
        // reported twice.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an outcome came twice";
        for (const std::string& name : targetFiles())
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;

        downloads->add("k", photo("after" + std::to_string(round), url("/photo.jpg")), nullptr,
                       outcomes_.callback());
        // outcomes_ is shared across rounds, so round n has n+1 entries and the newest is last.
        EXPECT_EQ(outcomes_.wait(round + 1).back(), "after" + std::to_string(round) + ":0");
    }
}

} // namespace
