// HttpDownloaderMulti: resumed and ranged downloads against nginx and a
// python peer that breaks, ignores or shifts ranges, answers 416, gzip or
// 404, or shrinks; outcomes, Range headers, progress, cancel and pause from
// inside the callbacks, an output that cannot take the data.

#include "support/connection_harness.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_multi.h"
#include "support/file_contents.h"
#include "support/loopback_daemon.h"
#include "support/nginx_file_server.h"
#include "support/range_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

using namespace orvane::http;
using framory::test::Awaited;
using framory::test::RangeServer;
using framory::test::readFile;

namespace {

// Size of the source file every RangedDownload test serves, and the base of the expected Range
// headers. For example, FixedRanges with rangeSize 99800 asks for 0-99799 and then 99800-199599. A
// third full range would end at 299399 and leave 600 bytes. That is under 1025, so the third
// request is 199600-299999.
constexpr std::uint64_t sourceSize = 300000;

// The string starts as size zero bytes and the read fills it in place. The temporary stream closes
// at the end of the statement.
std::string randomBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    std::ifstream("/dev/urandom", std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

// Compares files by their digest. sha256sum prints the 64 hex characters first and the file name
// after them, so the name is cut off.
std::string sha256(const std::string& path)
{
    return framory::test::runProcess({"sha256sum", "-b", path}).output.substr(0, 64);
}

// What a download reported; the callbacks hold it, so it outlives them.
struct Recorder {
    // Guards events and progress. The callbacks append to them on the download's thread while the
    // test reads them on its own thread.
    std::mutex mutex;
    // Every event in arrival order, including the non-final Downloading and Paused.
    std::vector<DownloadFileEvent> events;
    // Each (position, total) pair the progress callback reported, in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    // Set by eventsOf at each final event; download() and the tests block on it with get().
    Awaited<DownloadFileEvent> final;
    // Runs inside the event callback, with the download's lock held.
    std::function<void(DownloadFileEvent)> onEvent;
    // Test hook run after the pair is stored; it gets only the position.
    std::function<void(std::uint64_t)> onProgress;

    // Any event other than Downloading and Paused ends a download, so Completed, Failed, Cancelled
    // and IoError all count as final.
    static bool isFinal(DownloadFileEvent event)
    {
        return event != DownloadFileEvent::Downloading && event != DownloadFileEvent::Paused;
    }
    // "Downloading Completed"
    std::string sequence()
    {
        // Taken so the list is not read while a callback appends to it.
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        // Names are joined by single spaces; with no events the result is the empty string.
        for (const auto event : events)
            text += (text.empty() ? "" : " ") + std::string(toString(event));
        return text;
    }
    // Positions rise, never pass the total, and totals never change.
    void expectSaneProgress()
    {
        // Holds the mutex for the whole scan, so the pairs checked are one consistent snapshot.
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_LE(progress[i].first, progress[i].second) << i;
            if (i > 0) {
                EXPECT_GE(progress[i].first, progress[i - 1].first) << i;
                // A MaxUint64 total may be followed by any total. For example, (1000, MaxUint64)
                // then (2000, 300000) passes, but (1000, 300000) then (2000, 400000) fails.
                if (progress[i - 1].second != MaxUint64) {
                    EXPECT_EQ(progress[i].second, progress[i - 1].second) << i;
                }
            }
        }
    }
};

// The lambda holds its own shared_ptr. The recorder therefore lives as long as the download's copy
// of the callback, even after a test replaces recorder_.
DownloadFileEventCallback eventsOf(const std::shared_ptr<Recorder>& recorder)
{
    return [recorder](DownloadFileEvent event) {
        {
            std::lock_guard<std::mutex> lock(recorder->mutex);
            recorder->events.push_back(event);
        }
        // The mutex is already released here, so a hook may call sequence() without locking it
        // twice.
        if (recorder->onEvent)
            recorder->onEvent(event);
        // final is set after onEvent has run, so a test woken by it sees whatever the hook did.
        if (Recorder::isFinal(event))
            recorder->final.set(event);
    };
}

// Same pattern as eventsOf: store the pair under the lock, then run the hook outside it.
DownloadProgressCallback progressOf(const std::shared_ptr<Recorder>& recorder)
{
    return [recorder](std::uint64_t position, std::uint64_t total) {
        {
            std::lock_guard<std::mutex> lock(recorder->mutex);
            recorder->progress.emplace_back(position, total);
        }
        if (recorder->onProgress)
            recorder->onProgress(position);
    };
}

// One random source file is written per suite and shared by every test. Each test gets its own
// dir_, recorder_ and context_.
class RangedDownload : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Heap-allocated so the file outlives each test and is removed only in TearDownTestSuite.
        folder_ = new framory::test::TempDir;
        source_ = folder_->file("source.bin");
        framory::test::writeFile(source_, randomBytes(sourceSize));
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    RangedDownload()
    {
        // Open and read time-outs are raised to 10000 for both, so the slower nginx and python
        // peers do not trip them.
        context_.connectionSettings()->openTimeout = 10000;
        context_.connectionSettings()->readTimeout = 10000;
    }

    // Downloads into `target` (keeping its first `start` bytes) and waits for
    // the first final event; the download is released afterwards.
    DownloadFileEvent download(const std::string& url, const std::string& target, std::uint64_t start = 0,
                               std::uint64_t rangeSize = MaxUint64)
    {
        // The two empty arguments are passed as {}. The file stream is opened at start, and the
        // same start and rangeSize go to the downloader. The local handle is dropped on return,
        // after the final event.
        auto download = CreateDownloaderMulti(context_, url, {}, {}, CreateFileStream(target, start),
                                              eventsOf(recorder_), progressOf(recorder_), start, rangeSize);
        // Blocks until eventsOf sets a final event.
        const auto outcome = recorder_->final.get();
        EXPECT_TRUE(outcome.has_value()) << "no final event";
        // Downloading is never final, so a missing final event also fails every outcome
        // comparison.
        return outcome.value_or(DownloadFileEvent::Downloading);
    }

    // Suite-wide source shared by all tests; folder_ owns the directory that holds it.
    static framory::test::TempDir* folder_;
    static std::string source_;
    framory::test::TempDir dir_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    // Declared last, so it is destroyed first. Its I/O thread therefore ends before recorder_ and
    // dir_ go away.
    HttpApplicationContext context_;
};

// Out-of-class definitions of the suite statics; folder_ stays null outside a running suite.
framory::test::TempDir* RangedDownload::folder_ = nullptr;
std::string RangedDownload::source_;

TEST_F(RangedDownload, TakesA64MiBFileFromNginxWholeAndResumed)
{
    framory::test::TempDir root;
    // 64u << 20 is 67108864 bytes.
    framory::test::writeFile(root.file("big.bin"), randomBytes(64u << 20));
    framory::test::NginxFileServer nginx(root.path().string(), "1m");
    const std::string target = dir_.file("big.bin");
    const std::uint64_t size = 64u << 20;

    EXPECT_EQ(download(nginx.url("/big.bin"), target), DownloadFileEvent::Completed);
    EXPECT_EQ(sha256(target), sha256(root.file("big.bin")));
    EXPECT_EQ(recorder_->sequence(), "Downloading Completed");
    recorder_->expectSaneProgress();
    // The last report is (67108864, 67108864): position and total both equal the file size.
    EXPECT_EQ(recorder_->progress.back(), std::make_pair(size, size));

    // The second half again, over the first half kept in the file: nginx's
    // 206, then its 416 past the end.
    recorder_ = std::make_shared<Recorder>();
    // Starts at 33554432, so the first half already in the target is kept and only the rest is
    // fetched.
    EXPECT_EQ(download(nginx.url("/big.bin"), target, size / 2), DownloadFileEvent::Completed);
    EXPECT_EQ(sha256(target), sha256(root.file("big.bin")));
    EXPECT_EQ(recorder_->sequence(), "Downloading Completed");
    recorder_->expectSaneProgress();
    // The first report already includes new bytes; the kept half is never reported on its own.
    EXPECT_GT(recorder_->progress.front().first, size / 2);
    EXPECT_EQ(recorder_->progress.back(), std::make_pair(size, size));
}

// One resumed or ranged download: the server's plan, the start and range size, and the expected
// outcome, events and Range headers.
struct ResumeCase {
    const char* name;
    // RangeServer's script, written as JSON objects, for how it answers the requests.
    const char* plan;
    std::uint64_t start;
    std::uint64_t rangeSize;
    DownloadFileEvent outcome;
    // The Recorder::sequence() text the run must produce.
    const char* events;
    // The Range header of each request, in order ("" for none).
    std::vector<std::string> ranges;
};

// The fixture's download() reused with one ResumeCase per test.
class Resume : public RangedDownload, public testing::WithParamInterface<ResumeCase> {};

TEST_P(Resume, AsksForTheRestAndCompletesOnlyWithTheExactResource)
{
    const ResumeCase& test = GetParam();
    const std::string target = dir_.file("target.bin");
    // Prefills the target with the source's first start bytes, which download() then keeps.
    if (test.start > 0)
        framory::test::writeFile(target, readFile(source_).substr(0, test.start));
    RangeServer server(source_, test.plan);

    EXPECT_EQ(download(server.url(), target, test.start, test.rangeSize), test.outcome);

    std::vector<std::string> ranges;
    // Requests are numbered from 1. One header is collected per request, with "" where no Range
    // was sent.
    for (int n = 1; n <= server.requests(); ++n) {
        ranges.push_back(server.rangeHeader(n));
        // Every request asks for an unencoded body, resumed or not. GzipDespiteIdentity shows that
        // an encoded answer is then refused.
        EXPECT_NE(server.request(n).find("\r\nAccept-Encoding: identity\r\n"), std::string::npos) << n;
    }
    EXPECT_EQ(ranges, test.ranges);
    recorder_->expectSaneProgress();
    if (test.outcome == DownloadFileEvent::Completed) {
        // On success the whole target must match the source, and the last report must be (300000,
        // 300000).
        EXPECT_EQ(sha256(target), sha256(source_));
        EXPECT_EQ(recorder_->progress.back(), std::make_pair(sourceSize, sourceSize));
    } else {
        // On failure the target must not equal the source.
        EXPECT_NE(readFile(target), readFile(source_));
    }
    EXPECT_EQ(recorder_->sequence(), test.events);
    if (std::string(test.events) == "Failed") // refused at the first answer: no file made
        EXPECT_FALSE(boost::filesystem::exists(target));
}

// "bytes=300000-" asks from one past the last byte. A server answers it with 416 when the resource
// is whole.
const std::string end = "bytes=" + std::to_string(sourceSize) + "-";

// OneBreak traced: the first request has no Range and gets 1000 bytes before the break. The second
// asks bytes=1000- and gets a 206 up to byte 299999. The third asks the end header, gets 416, and
// the download completes. RangeShifted instead gets a 206 at the wrong offset and fails after two
// requests.
INSTANTIATE_TEST_SUITE_P(
    RangedDownload, Resume,
    testing::Values(
        // After a 206 that reaches the last byte, one more request looks past
        // the end (answered 416); only then is the download complete.
        ResumeCase{"OneBreak",
                   R"([{"send": 1000}, {}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"", "bytes=1000-", end}},
        ResumeCase{"TwoBreaks",
                   R"([{"send": 1000}, {"send": 5000}, {}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"", "bytes=1000-", "bytes=6000-", end}},
        // A 200 to a resumed request: its first 1000 bytes are dropped.
        ResumeCase{"RangeIgnored",
                   R"([{"send": 1000}, {"range": "ignore"}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"", "bytes=1000-"}},
        ResumeCase{"RangeShifted",
                   R"([{"send": 1000}, {"range": "shift"}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Failed,
                   "Downloading Failed",
                   {"", "bytes=1000-"}},
        ResumeCase{"AlreadyWhole416", R"([])", sourceSize, MaxUint64, DownloadFileEvent::Completed, "Completed", {end}},
        ResumeCase{"Other416Total",
                   R"([{"send": 1000}, {"status": 416, "total": 999}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Failed,
                   "Downloading Failed",
                   {"", "bytes=1000-"}},
        ResumeCase{"ShrankBelowPosition",
                   R"([{"send": 1000}, {"size": 500}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Failed,
                   "Downloading Failed",
                   {"", "bytes=1000-"}},
        ResumeCase{"ShrankAbovePosition",
                   R"([{"send": 1000}, {"size": 2000}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Failed,
                   "Downloading Failed",
                   {"", "bytes=1000-"}},
        ResumeCase{
            "GzipDespiteIdentity", R"([{"gzip": true}])", 0, MaxUint64, DownloadFileEvent::Failed, "Failed", {""}},
        ResumeCase{"NotFound", R"([{"status": 404}])", 0, MaxUint64, DownloadFileEvent::Failed, "Failed", {""}},
        // Three transfers that write nothing, and no fourth.
        ResumeCase{"NothingWrittenThrice",
                   R"([{"send": 0}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Failed,
                   "Downloading Failed",
                   {"", "", ""}},
        // Ranges of k bytes ask for k; a last range short of 1025 bytes
        // joins the one before.
        ResumeCase{"FixedRanges",
                   R"([])",
                   0,
                   99800,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"bytes=0-99799", "bytes=99800-199599", "bytes=199600-299999"}},
        // A 206 longer than its range: only the range is written, the
        // transfer counts as cut, and the retry finds the resource whole.
        ResumeCase{"BodyPastItsRange",
                   R"([{"send": 1000}, {"extra": 2000, "length": "none"}, {}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"", "bytes=1000-", end}},
        // A 206 whose Content-Length is not its range's: refused unread,
        // asked again.
        ResumeCase{"LengthOtherThanItsRange",
                   R"([{"send": 1000}, {"extra": 2000, "length": "body"}, {}])",
                   0,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"", "bytes=1000-", "bytes=1000-", end}},
        // A 206 that names a total below its own last byte: refused each
        // time, and no position ever passes a total.
        ResumeCase{"TotalBelowItsRange",
                   R"([{"claim_total": 20000}])",
                   0,
                   30000,
                   DownloadFileEvent::Failed,
                   "Failed",
                   {"bytes=0-29999", "bytes=0-29999", "bytes=0-29999"}},
        ResumeCase{"ResumedFromStart",
                   R"([{"send": 1000}, {}])",
                   100000,
                   MaxUint64,
                   DownloadFileEvent::Completed,
                   "Downloading Completed",
                   {"bytes=100000-", "bytes=101000-", end}}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

TEST_F(RangedDownload, NothingIsWrittenForARefusedOpening)
{
    const std::string target = dir_.file("target.bin");
    // freeLoopbackPort gives a port nothing listens on, so the connection is refused before any
    // answer.
    const std::string url = "http://127.0.0.1:" + std::to_string(framory::test::freeLoopbackPort()) + "/file.bin";
    EXPECT_EQ(download(url, target), DownloadFileEvent::Failed);
    EXPECT_EQ(recorder_->sequence(), "Failed");
    // No answer was ever accepted, so the target file is never created.
    EXPECT_FALSE(boost::filesystem::exists(target));
}

TEST_F(RangedDownload, AFullDiskIsAnIoErrorAtTheFirstWrite)
{
    RangeServer server(source_, "[]");
    // Every write to /dev/full fails. The first body write ends the download with IoError, after
    // Downloading and before any progress.
    EXPECT_EQ(download(server.url(), "/dev/full"), DownloadFileEvent::IoError);
    // One request only: an IoError is not retried with another range.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(recorder_->sequence(), "Downloading IoError");
    EXPECT_TRUE(recorder_->progress.empty());
}

TEST_F(RangedDownload, CancelMidBodyEndsItWithoutAnotherRange)
{
    // The plan stalls the body, so the download is still mid-body when the position passes 100000.
    RangeServer server(source_, R"([{"stall": 200000}])");
    Awaited<bool> midBody;
    // Runs on the download's thread at every progress report; the latch is set once position
    // reaches 100000.
    recorder_->onProgress = [&](std::uint64_t position) {
        if (position >= 100000)
            midBody.set(true);
    };
    auto download = CreateDownloaderMulti(context_, server.url(), {}, {}, CreateFileStream(dir_.file("t.bin"), 0),
                                          eventsOf(recorder_), progressOf(recorder_), 0, MaxUint64);
    ASSERT_TRUE(midBody.get());
    // Cancel is called from the test thread while the body is stalled.
    download->Cancel();
    EXPECT_EQ(recorder_->final.get(), DownloadFileEvent::Cancelled);
    // The download is released before the context is replaced.
    download.reset();
    context_ = HttpApplicationContext(); // its I/O thread ends: nothing runs later
    // Still one request: Cancel did not lead to a resumed request.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(recorder_->sequence(), "Downloading Cancelled");
    recorder_->expectSaneProgress();
}

// The callbacks run with the download's lock held: each of these would
// deadlock if it took that lock again.
TEST_F(RangedDownload, CallbacksMayCancelPauseOrReleaseTheDownload)
{
    // The first request stalls mid-body, so the callbacks below fire while the download is still
    // running.
    RangeServer server(source_, R"([{"stall": 100000}, {}])");
    {
        // Cancel from the progress callback.
        boost::shared_ptr<HttpDownloaderMulti> download;
        std::mutex started;
        // Locked before the download is created, so the callbacks wait until `download` or the
        // holder is assigned. Without it a callback could act on a null handle.
        started.lock();
        recorder_->onProgress = [&](std::uint64_t) {
            std::lock_guard<std::mutex> wait(started);
            // Cancel is called inside the progress callback, which runs with the download's lock
            // held.
            download->Cancel();
        };
        download = CreateDownloaderMulti(context_, server.url(), {}, {}, CreateFileStream(dir_.file("a.bin"), 0),
                                         eventsOf(recorder_), progressOf(recorder_), 0, MaxUint64);
        started.unlock();
        EXPECT_EQ(recorder_->final.get(), DownloadFileEvent::Cancelled);
        EXPECT_EQ(recorder_->sequence(), "Downloading Cancelled");
    }
    {
        // Drop the last reference from the event callback.
        auto recorder = std::make_shared<Recorder>();
        // The handle is held inside a shared_ptr that the callback captures by copy. reset() in
        // the callback then drops the last reference from within the download's own callback.
        auto holder = std::make_shared<boost::shared_ptr<HttpDownloaderMulti>>();
        std::mutex started;
        started.lock();
        recorder->onEvent = [&, holder](DownloadFileEvent event) {
            std::lock_guard<std::mutex> wait(started);
            if (event == DownloadFileEvent::Downloading)
                holder->reset();
        };
        *holder = CreateDownloaderMulti(context_, server.url(), {}, {}, CreateFileStream(dir_.file("b.bin"), 0),
                                        eventsOf(recorder), progressOf(recorder), 0, MaxUint64);
        started.unlock();
        // Dropping the last reference ends the download as Cancelled.
        EXPECT_EQ(recorder->final.get(), DownloadFileEvent::Cancelled);
        EXPECT_EQ(recorder->sequence(), "Downloading Cancelled");
    }
    {
        // Pause from the event callback, resume from here: nothing lost.
        auto recorder = std::make_shared<Recorder>();
        boost::shared_ptr<HttpDownloaderMulti> download;
        Awaited<bool> paused;
        std::mutex started;
        started.lock();
        recorder->onEvent = [&](DownloadFileEvent event) {
            std::lock_guard<std::mutex> wait(started);
            // Only the first Downloading pauses. After Resume the list holds three events, so the
            // second Downloading passes through.
            if (event == DownloadFileEvent::Downloading && recorder->events.size() == 1)
                download->Pause();
            if (event == DownloadFileEvent::Paused)
                paused.set(true);
        };
        const std::string target = dir_.file("c.bin");
        // A plain whole-file server, so nothing but the pause interrupts this download.
        RangeServer whole(source_, "[]");
        download = CreateDownloaderMulti(context_, whole.url(), {}, {}, CreateFileStream(target, 0), eventsOf(recorder),
                                         progressOf(recorder), 0, MaxUint64);
        started.unlock();
        ASSERT_TRUE(paused.get());
        // Resume is called from the test thread after the Paused event has been seen.
        download->Resume();
        EXPECT_EQ(recorder->final.get(), DownloadFileEvent::Completed);
        EXPECT_EQ(recorder->sequence(), "Downloading Paused Downloading Completed");
        // The file is whole, so no byte was lost across the pause.
        EXPECT_EQ(sha256(target), sha256(source_));
    }
}

} // namespace
