// HttpDownloaderImpl: the transfer's events, codes, time-outs, pause and
// resume, cancel, TLS retry, redirects and output failures.

#include "orvane/http/http_bandwidth.h"
#include "orvane/http/session_emulator.h"
#include "orvane/http/cookie_store.h"
#include "orvane/log2.h"
#include "support/file_contents.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "transfer_harness.h"

#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <stdexcept>

using namespace orvane::http;
using framory::test::IoThread;
using framory::test::MemoryOutput;
using framory::test::ScriptedServer;
using framory::test::TransferRecorder;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;
using Event = HttpDownloaderEvent::Event;

namespace {

// Bytes that differ from piece to piece, so a lost or repeated read shows.
std::string patternBytes(std::size_t size)
{
    // Same seed every call, so equal sizes give equal bytes. 300k.bin is therefore exactly the
    // prefix of the 8 MiB body.
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (auto& c : bytes) {
        // Each byte is the low 8 bits of the state shifted right by 16, after a linear
        // congruential step.
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

std::string gzipBytes(const std::string& plain)
{
    // Pipes plain through python3's gzip.compress on stdin and returns what it writes to stdout.
    return framory::test::runProcess(
               {"python3", "-c", "import gzip, sys; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))"},
               plain)
        .output;
}

// A bare 200 status line with Content-Length and no other header.
std::string okHeader(std::size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// ETIMEDOUT in the system category, the code that open and read time-outs finish with in these
// tests.
error_code timedOut()
{
    return {ETIMEDOUT, boost::system::system_category()};
}

// One transfer on its own I/O thread.
struct TransferRun {
    // Without an output the run writes into its own MemoryOutput; without settings it uses
    // shortTimeouts(). Nothing starts until start().
    explicit TransferRun(const std::string& url, boost::shared_ptr<orvane::OutputStream> out = nullptr,
                 TransferRecorder::Answer answer = {}, boost::shared_ptr<HttpConnectionSettings> settings = nullptr,
                 boost::shared_ptr<HttpSessionEmulator> session = nullptr)
        : recorder(std::move(answer)),
          output(boost::make_shared<MemoryOutput>()),
          transfer(boost::make_shared<HttpDownloaderImpl>(
              thread.io, settings ? settings : framory::test::shortTimeouts(), url,
              out ? out : boost::shared_ptr<orvane::OutputStream>(output), recorder.callback(), session))
    {
    }

    // started is taken before Start is handed to the I/O thread, so elapsed covers the whole
    // transfer.
    void start()
    {
        started = Clock::now();
        thread.run([&] { transfer->Start(); });
    }
    // The Finish code and the time from start to Finish.
    error_code finish()
    {
        const auto code = recorder.finished();
        elapsed = Clock::now() - started;
        EXPECT_TRUE(code) << "no Finish";
        return code.value_or(error_code(asio::error::fault));
    }

    // Members initialize in declaration order. thread, recorder and output must stay ahead of
    // transfer, whose initializer uses all three.
    IoThread thread;
    TransferRecorder recorder;
    boost::shared_ptr<MemoryOutput> output;
    boost::shared_ptr<HttpDownloaderImpl> transfer;
    Clock::time_point started;
    Clock::duration elapsed{};
};

// The 8 MiB pattern and its 300000-byte prefix are written once per suite. body stays in memory so
// outputs can be compared.
class Nginx : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new framory::test::TempDir;
        // 8 * 1024 * 1024 is 8388608 bytes.
        body = new std::string(patternBytes(8 * 1024 * 1024));
        framory::test::writeFile(root->file("8m.bin"), *body);
        framory::test::writeFile(root->file("300k.bin"), body->substr(0, 300000));
    }
    static void TearDownTestSuite()
    {
        delete body;
        delete root;
    }

    static framory::test::TempDir* root;
    static std::string* body;
};

framory::test::TempDir* Nginx::root = nullptr;
std::string* Nginx::body = nullptr;

} // namespace

TEST_F(Nginx, BodyEndsAsTheOptionsSay)
{
    framory::test::NginxFileServer nginx(root->path().string(), "64m");
    struct Case {
        const char* name;
        std::function<void(HttpDownloaderImpl&)> configure;
        error_code finish;
        std::size_t written;
    } cases[] = {
        {"whole body", [](HttpDownloaderImpl&) {}, asio::error::eof, 300000},
        {"range end after whole reads",
         [](HttpDownloaderImpl& t) { t.setOption(option::interruptOnFinishRange, "100000"); }, asio::error::eof,
         131072},
        {"headers only", [](HttpDownloaderImpl& t) { t.setOption(option::interruptOnHeaders, "1"); },
         asio::error::eof, 0},
        {"HEAD", [](HttpDownloaderImpl& t) { t.method(bhttp::verb::head); }, error_code(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run per case, with a read time-out of 5000 for the nginx peer.
        TransferRun run(nginx.url("/300k.bin"), nullptr, {}, framory::test::shortTimeouts(5000));
        c.configure(*run.transfer);
        run.start();
        EXPECT_EQ(run.finish(), c.finish);
        EXPECT_EQ(run.recorder.sequence(), "OF");
        // The Open event of each case carries no error.
        EXPECT_EQ(run.recorder.events()[0].second, error_code());
        EXPECT_EQ(run.output->bytes.size(), c.written);
        EXPECT_TRUE(run.output->bytes == body->substr(0, c.written));
        // A finished transfer leaves the stream open; closing it is the owner's job.
        EXPECT_EQ(run.output->closes, 0) << "the owner closes its own stream";
    }
}

TEST_F(Nginx, RateLimitSlowsTheReadsAndKeepsTheBody)
{
    framory::test::NginxFileServer nginx(root->path().string(), "64m");
    TransferRun run(nginx.url("/300k.bin"), nullptr, {}, framory::test::shortTimeouts(5000));
    // Created on the run's io_context with the argument 100, then capped at 1 MiB. start() and
    // stop() run on the I/O thread.
    auto meter = HttpBandwidth::create(run.thread.io, 100);
    meter->setMaxBandwidth(1024 * 1024);
    run.thread.run([&] { meter->start(); });
    run.transfer->setBandwidth(meter);
    run.start();
    // 300000 bytes at 1048576 bytes per second take about 286 ms, so the 150 ms bound leaves
    // margin.
    EXPECT_EQ(run.finish(), error_code(asio::error::eof));
    run.thread.run([&] { meter->stop(); });
    EXPECT_TRUE(run.output->bytes == body->substr(0, 300000));
    // 300000 bytes at 1 MiB/s; unlimited, loopback takes a few milliseconds.
    EXPECT_GE(run.elapsed, std::chrono::milliseconds(150));
}

TEST_F(Nginx, PauseAndResumeLoseAndRepeatNothing)
{
    // 8 MiB at 16 MiB/s: the pauses land in the middle of the body.
    framory::test::NginxFileServer nginx(root->path().string(), "16m");
    framory::test::Awaited<bool> opened;
    // Atomic counters, also updated under mutex so that waitFor can sleep on changed.
    std::atomic<int> pauses{0}, downloads{0};
    std::mutex mutex;
    std::condition_variable changed;
    TransferRun run(nginx.url("/slow/8m.bin"), nullptr, [&](Event event, const error_code&) {
        std::lock_guard<std::mutex> lock(mutex);
        if (event == HttpDownloaderEvent::Open)
            opened.set(true);
        // Adds 1 only for a Pause event; the bool converts to 0 or 1.
        pauses += event == HttpDownloaderEvent::Pause;
        downloads += event == HttpDownloaderEvent::Download;
        changed.notify_all();
        // Returning true lets the transfer continue after each event.
        return true;
    });
    run.start();
    ASSERT_TRUE(opened.get());
    // Waits up to 20 s for the counter to reach value. It returns false on time-out, which fails
    // the ASSERT.
    auto waitFor = [&](std::atomic<int>& counter, int value) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return counter >= value; });
    };
    // Each round pauses, waits for the i-th Pause event, resumes, and waits for the i-th Download
    // event. That produces O, three PD pairs, and F.
    for (int i = 1; i <= 3; ++i) {
        run.transfer->Pause();
        ASSERT_TRUE(waitFor(pauses, i));
        run.transfer->Resume();
        ASSERT_TRUE(waitFor(downloads, i));
    }
    EXPECT_EQ(run.finish(), error_code(asio::error::eof));
    EXPECT_EQ(run.recorder.sequence(), "OPDPDPDF");
    EXPECT_EQ(run.output->bytes.size(), body->size());
    // Byte-for-byte equality with the 8 MiB body shows no read was lost or repeated across the
    // pauses.
    EXPECT_TRUE(run.output->bytes == *body);
}

TEST(HttpDownloader, TimeOutsCountOnlyWhileWaitingForTheServer)
{
    const std::string hundredKiB(100 * 1024, 'x');
    const std::string small = "twelve bytes";
    // /silent never answers. /stalls announces 1048576 bytes, sends 102400, then stalls. /small is
    // a complete 12-byte answer.
    ScriptedServer server({
        {"/silent", {ScriptedServer::stall()}},
        {"/stalls", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + hundredKiB),
                     ScriptedServer::stall()}},
        {"/small", {ScriptedServer::send(okHeader(small.size()) + small)}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // A time-out of 300, which the elapsed bounds read as milliseconds.
    const auto timeouts = framory::test::shortTimeouts(300);

    {
        SCOPED_TRACE("silent server");
        TransferRun run(base + "/silent", nullptr, {}, timeouts);
        run.start();
        // The server never answered, so the only event is Finish with ETIMEDOUT.
        EXPECT_EQ(run.finish(), timedOut());
        EXPECT_EQ(run.recorder.sequence(), "F");
        EXPECT_GE(run.elapsed, std::chrono::milliseconds(300));
        EXPECT_LT(run.elapsed, std::chrono::seconds(5));
    }
    {
        SCOPED_TRACE("body stalls after 100 KiB");
        TransferRun run(base + "/stalls", nullptr, {}, timeouts);
        run.start();
        // 102400 bytes make three whole reads of 32768 (98304 bytes). The last 4096 bytes wait in
        // a read that never completes.
        EXPECT_EQ(run.finish(), timedOut());
        EXPECT_EQ(run.recorder.sequence(), "OF");
        // Only whole reads of 32768 bytes came back before the stall.
        EXPECT_EQ(run.output->bytes.size(), 3u * 32768);
        EXPECT_GE(run.elapsed, std::chrono::milliseconds(300));
        EXPECT_LT(run.elapsed, std::chrono::seconds(5));
    }
    {
        SCOPED_TRACE("paused longer than the read time-out");
        framory::test::Awaited<bool> paused;
        // Assigned after the run is built, because the callback needs the transfer and that does
        // not yet exist while the run's constructor runs.
        HttpDownloaderImpl* self = nullptr;
        TransferRun run(base + "/small", nullptr, [&](Event event, const error_code&) {
            if (event == HttpDownloaderEvent::Open)
                self->Pause();
            if (event == HttpDownloaderEvent::Pause)
                paused.set(true);
            return true;
        }, timeouts);
        self = run.transfer.get();
        run.start();
        ASSERT_TRUE(paused.get());
        // Waiting is the point here: three read time-outs pass while paused.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        // No Finish after 900 ms paused: the read time-out does not count while paused.
        EXPECT_EQ(run.recorder.finishes(), 0);
        run.transfer->Resume();
        EXPECT_EQ(run.finish(), error_code(asio::error::eof));
        // Open, Pause, Download on Resume, then Finish with the whole small body.
        EXPECT_EQ(run.recorder.sequence(), "OPDF");
        EXPECT_EQ(run.output->bytes, small);
    }
}

TEST(HttpDownloader, CallbacksSteerTheTransferFromInsideAnEvent)
{
    const std::string body = patternBytes(100000);
    // The "*" route answers every path with a 100000-byte 200.
    ScriptedServer server({{"*", {ScriptedServer::send(okHeader(body.size()) + (body))}}});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    struct Case {
        const char* name;
        std::function<bool(HttpDownloaderImpl&, Event)> answer;
        const char* sequence;
        error_code finish;
        std::size_t written;
    } cases[] = {
        {"pause and resume before the read completes",
         [](HttpDownloaderImpl& t, Event e) {
             // Pause and Resume inside one callback cancel each other before any read, so no Pause
             // event is sent.
             if (e == HttpDownloaderEvent::Open) {
                 t.Pause();
                 t.Resume();
             }
             return true;
         },
         "OF", asio::error::eof, body.size()},
        {"resume from the Pause event",
         [](HttpDownloaderImpl& t, Event e) {
             if (e == HttpDownloaderEvent::Open)
                 t.Pause();
             if (e == HttpDownloaderEvent::Pause)
                 t.Resume();
             return true;
         },
         "OPDF", asio::error::eof, body.size()},
        {"cancel from the Open event",
         [](HttpDownloaderImpl& t, Event e) {
             // Cancel from inside Open finishes with ECANCELED and nothing written.
             if (e == HttpDownloaderEvent::Open)
                 t.Cancel();
             return true;
         },
         "OF", error_code(ECANCELED, boost::system::system_category()), 0},
        {"Pause answered false",
         [](HttpDownloaderImpl& t, Event e) {
             if (e == HttpDownloaderEvent::Open)
                 t.Pause();
             // Answering false to the Pause event ends the transfer with an empty code, with
             // nothing written.
             return e != HttpDownloaderEvent::Pause;
         },
         "OPF", error_code(), 0},
        {"Open answered false", [](HttpDownloaderImpl&, Event) { return false; }, "OF", error_code(), 0},
        {"throwing on Open counts as true",
         [](HttpDownloaderImpl&, Event e) -> bool {
             if (e == HttpDownloaderEvent::Open)
                 throw std::runtime_error("owner failed");
             return true;
         },
         "OF", asio::error::eof, body.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpDownloaderImpl* self = nullptr;
        // self is captured by reference and set on the next line, before start() can invoke the
        // callback.
        TransferRun run(url, nullptr, [&](Event e, const error_code&) { return c.answer(*self, e); });
        self = run.transfer.get();
        run.start();
        EXPECT_EQ(run.finish(), c.finish);
        EXPECT_EQ(run.recorder.sequence(), c.sequence);
        EXPECT_EQ(run.output->bytes.size(), c.written);
        // Every case ends with exactly one Finish.
        EXPECT_EQ(run.recorder.finishes(), 1);
    }
}

TEST(HttpDownloader, CancelEndsEveryStateWithOneFinish)
{
    const std::string hundredKiB(100 * 1024, 'x');
    ScriptedServer server({
        {"/silent", {ScriptedServer::stall()}},
        {"/stalls", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + hundredKiB),
                     ScriptedServer::stall()}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Time-outs of 30000 cannot fire, so an elapsed time under 10 s shows that Cancel ended each
    // case.
    const auto slow = framory::test::shortTimeouts(30000);
    // A port with nothing listening, so every connect is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(framory::test::freeLoopbackPort()) + "/";
    struct Case {
        const char* name;
        std::string url;
        // What the test waits for before it cancels (Finish: nothing).
        Event waitFor;
        bool pauseOnOpen;
        bool tlsRetry;
    } cases[] = {
        {"during the open", base + "/silent", HttpDownloaderEvent::Finish, false, false},
        {"during a read", base + "/stalls", HttpDownloaderEvent::Open, false, false},
        {"while paused", base + "/stalls", HttpDownloaderEvent::Pause, true, false},
        // The refused connect stands for the TLS failure that is retried.
        {"while waiting to retry TLS", refused, HttpDownloaderEvent::Finish, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        framory::test::Awaited<bool> reached;
        HttpDownloaderImpl* self = nullptr;
        TransferRun run(
            c.url, nullptr,
            [&](Event e, const error_code&) {
                if (e == HttpDownloaderEvent::Open && c.pauseOnOpen)
                    self->Pause();
                if (e == c.waitFor)
                    reached.set(true);
                return true;
            },
            slow);
        self = run.transfer.get();
        // The hook reports a retried TLS error for each open. The second argument sets a 30-second
        // wait, so Cancel lands while the transfer is waiting to retry.
        if (c.tlsRetry)
            run.transfer->setTestHooks(
                [&](const error_code&) {
                    reached.set(true);
                    return error_code(static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_RECORD)),
                                      asio::error::get_ssl_category());
                },
                std::chrono::seconds(30));
        run.start();
        // The "during the open" case waits for nothing and cancels at once.
        if (c.waitFor != HttpDownloaderEvent::Finish || c.tlsRetry)
            ASSERT_TRUE(reached.get());
        run.transfer->Cancel();
        EXPECT_EQ(run.finish(), boost::system::errc::operation_canceled);
        EXPECT_LT(run.elapsed, std::chrono::seconds(10));
        // Nothing arrives after the Finish either.
        run.thread.run([] {});
        EXPECT_EQ(run.recorder.finishes(), 1);
        EXPECT_EQ(run.recorder.sequence().back(), 'F');
    }
}

TEST(HttpDownloader, TlsRetryClassifierAndLimit)
{
    struct Classified {
        error_code ec;
        bool retried;
    } table[] = {
        {{static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_RECORD)), asio::error::get_ssl_category()}, true},
        {{static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_WRONG_VERSION_NUMBER)), asio::error::get_ssl_category()},
         false},
        {{static_cast<int>(ERR_PACK(ERR_LIB_X509, 0, SSL_R_UNEXPECTED_RECORD)), asio::error::get_ssl_category()},
         false},
        {{static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_RECORD)), boost::system::system_category()},
         false},
        {asio::ssl::error::stream_truncated, false},
    };
    // Only the SSL library with the unexpected-record reason, in the SSL category, is retried.
    // Another reason, another library, another category, or stream_truncated is not retried.
    for (const auto& c : table)
        EXPECT_EQ(HttpDownloaderImpl::isRetriedTlsFailure(c.ec), c.retried) << c.ec.message();

    ScriptedServer server({{"*", {ScriptedServer::send(okHeader(2) + "ok")}}});
    const error_code injected(static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_RECORD)),
                              asio::error::get_ssl_category());
    std::atomic<int> opens{0};
    TransferRun run("http://127.0.0.1:" + std::to_string(server.port()) + "/", nullptr,
            [](Event e, const error_code& ec) { return !(e == HttpDownloaderEvent::Open && ec); });
    // Every open attempt gets the injected error, with 1 ms between retries.
    run.transfer->setTestHooks(
        [&](const error_code&) {
            ++opens;
            return injected;
        },
        std::chrono::milliseconds(1));
    run.start();
    EXPECT_EQ(run.finish(), injected);
    // 16 attempts in all; after that the error is delivered on Open and on Finish.
    EXPECT_EQ(opens, 16) << "one open and 15 retries";
    EXPECT_EQ(run.recorder.sequence(), "OF");
    EXPECT_EQ(run.recorder.events()[0].second, injected);
}

TEST(HttpDownloader, BodyFailuresAndTheirCodes)
{
    const std::string plain = patternBytes(200000);
    const std::string gzipped = gzipBytes(plain);
    // The encoded body must be long enough for half of it to be a real cut.
    ASSERT_GT(gzipped.size(), 1000u);
    const std::string cut = gzipped.substr(0, gzipped.size() / 2);
    ScriptedServer server({
        {"/plain", {ScriptedServer::send(okHeader(plain.size()) + (plain))}},
        {"/gzip", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                        std::to_string(gzipped.size()) + "\r\n\r\n" + (gzipped))}},
        {"/cut-gzip", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" +
                                            (cut)),
                       ScriptedServer::close()}},
        {"/br", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 4\r\n\r\nabcd")}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    struct ThrowingOutput : MemoryOutput {
        // A throwing write finishes the transfer with io_error.
        size_t write(size_t, char*) override { throw std::runtime_error("disk gone"); }
    };
    struct ShortOutput : MemoryOutput {
        // Writes half and reports half. A short count also finishes with io_error.
        size_t write(size_t size, char* data) override { return MemoryOutput::write(size / 2, data); }
    };
    const error_code io = boost::system::errc::make_error_code(boost::system::errc::io_error);
    const error_code fault = boost::system::errc::make_error_code(boost::system::errc::bad_address);
    const error_code noProtocol(ENOPROTOOPT, boost::system::system_category());
    struct Case {
        const char* name;
        const char* path;
        boost::shared_ptr<orvane::OutputStream> output;
        error_code finish;
    } cases[] = {
        {"gzip decoded", "/gzip", nullptr, asio::error::eof},
        {"throwing output", "/plain", boost::make_shared<ThrowingOutput>(), io},
        {"short-writing output", "/plain", boost::make_shared<ShortOutput>(), io},
        {"throwing output behind a decoder", "/gzip", boost::make_shared<ThrowingOutput>(), io},
        {"cut gzip body", "/cut-gzip", nullptr, fault},
        {"unknown coding", "/br", nullptr, noProtocol},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferRun run(base + c.path, c.output);
        run.start();
        const error_code finish = run.finish();
        EXPECT_EQ(finish, c.finish) << finish.message();
        EXPECT_EQ(run.recorder.sequence(), "OF");
        // Only the decoded case has a known plain body to compare.
        if (std::string(c.name) == "gzip decoded")
            EXPECT_TRUE(run.output->bytes == plain);
        if (std::string(c.name) == "unknown coding")
            EXPECT_EQ(run.output->bytes, "");
    }

    {
        SCOPED_TRACE("no output stream");
        IoThread thread;
        TransferRecorder recorder;
        auto transfer = boost::make_shared<HttpDownloaderImpl>(thread.io, framory::test::shortTimeouts(), base + "/plain",
                                                               nullptr, recorder.callback(), nullptr);
        thread.run([&] { transfer->Start(); });
        // A null output stream finishes with ENOPROTOOPT, the same code as an unknown coding,
        // after an Open event.
        EXPECT_EQ(recorder.finished(), noProtocol);
        EXPECT_EQ(recorder.sequence(), "OF");
    }
}

TEST(HttpDownloader, FileUrlsAreTransfersToo)
{
    framory::test::TempDir dir;
    const std::string body = patternBytes(70000);
    framory::test::writeFile(dir.file("local file.bin"), body);
    // %20 in the URL must be read as the space in the file name.
    TransferRun run("file://" + dir.path().string() + "/local%20file.bin");
    run.start();
    EXPECT_EQ(run.finish(), error_code(asio::error::eof));
    EXPECT_EQ(run.recorder.sequence(), "OF");
    EXPECT_TRUE(run.output->bytes == body);

    TransferRun missing("file://" + dir.path().string() + "/missing.bin", nullptr,
                        [](Event e, const error_code& ec) { return !(e == HttpDownloaderEvent::Open && ec); });
    missing.start();
    EXPECT_EQ(missing.finish(), boost::system::errc::no_such_file_or_directory);
}

namespace {

int countLines(const std::string& request, const std::string& prefix)
{
    int count = 0;
    // Matches only after a CRLF, so the request line is never counted. The search resumes two past
    // each match, so no line is counted twice.
    for (auto at = request.find("\r\n" + prefix); at != std::string::npos; at = request.find("\r\n" + prefix, at + 2))
        ++count;
    return count;
}

std::string cookieLine(const std::string& request)
{
    const auto at = request.find("\r\nCookie: ");
    // Returns the first Cookie line without its CRLF, or "" when there is none.
    return at == std::string::npos ? "" : request.substr(at + 2, request.find("\r\n", at + 2) - at - 2);
}

} // namespace

TEST(HttpDownloader, RedirectsCarryTheSessionAndLeaveCredentialsAtTheOrigin)
{
    framory::test::TempDir logDir;
    orvane::Log2::init(logDir.path().string(), "app", orvane::severity::trace);
    // The cross-origin hop: another host name on another port.
    ScriptedServer server({{"*", {ScriptedServer::send(okHeader(4) + "done")}}});
    // Another host name on another port, so the third hop leaves the origin.
    const std::string other = "http://localhost:" + std::to_string(server.port());
    ScriptedServer origin({
        {"/start", {ScriptedServer::send("HTTP/1.1 302 Found\r\nSet-Cookie: hop=cookie-from-302; Path=/\r\n"
                                         "Location: /second\r\nContent-Length: 0\r\n\r\n")}},
        {"/second", {ScriptedServer::send("HTTP/1.1 302 Found\r\nLocation: " + other +
                                          "/third\r\nContent-Length: 0\r\n\r\n")}},
        {"/post", {ScriptedServer::send("HTTP/1.1 303 See Other\r\nLocation: /final\r\nContent-Length: 0\r\n\r\n")}},
        {"/final", {ScriptedServer::send(okHeader(4) + "done")}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(origin.port());
    // The session collects the cookie set by the 302, and it is sent on later hops.
    auto session = HttpSessionEmulator::createExt(cookie_store());
    const HttpHeaders secrets{{"Cookie", "caller=caller-cookie"},
                              {"Authorization", "Basic c2MbpeX1HTD0kCu="},
                              {"X-CSRFtoken", "csrf-token-value"}};
    {
        TransferRun run(base + "/start", nullptr, {}, framory::test::shortTimeouts(5000), session);
        run.transfer->SetHeaders(secrets);
        run.start();
        EXPECT_EQ(run.finish(), error_code(boost::asio::error::eof));
        // Two redirects, then Open and Finish on the final answer.
        EXPECT_EQ(run.recorder.sequence(), "RROF");
        // url() still reports the starting URL after the redirects.
        EXPECT_EQ(run.transfer->url(), base + "/start");
    }
    const std::string first = origin.request(1), second = origin.request(2), third = server.request(1);
    EXPECT_EQ(countLines(first, "Cookie:"), 1);
    EXPECT_EQ(cookieLine(first), "Cookie: caller=caller-cookie");
    // The second hop merges the caller's cookie and the 302's cookie into one Cookie line.
    // Authorization and the CSRF header are still sent, because the hop stays on the origin.
    EXPECT_EQ(countLines(second, "Cookie:"), 1) << second;
    EXPECT_NE(cookieLine(second).find("caller=caller-cookie"), std::string::npos) << second;
    EXPECT_NE(cookieLine(second).find("hop=cookie-from-302"), std::string::npos) << second;
    EXPECT_EQ(countLines(second, "Authorization:"), 1);
    EXPECT_EQ(countLines(second, "X-CSRFtoken:"), 1);
    EXPECT_EQ(third.substr(0, 11), "GET /third ") << third;
    // The cross-origin hop carries no Cookie, Authorization or CSRF header.
    EXPECT_EQ(countLines(third, "Cookie:"), 0) << third;
    EXPECT_EQ(countLines(third, "Authorization:"), 0) << third;
    EXPECT_EQ(countLines(third, "X-CSRFtoken:"), 0) << third;
    EXPECT_EQ(session->cookies(base + "/").GetValue("hop"), "cookie-from-302");

    {
        TransferRun run(base + "/post", nullptr, {}, framory::test::shortTimeouts(5000), session);
        // A POST with a body, answered by a 303 to /final.
        run.transfer->method(boost::beast::http::verb::post);
        run.transfer->SetContent("form=1");
        run.start();
        EXPECT_EQ(run.finish(), error_code(boost::asio::error::eof));
        EXPECT_EQ(run.output->bytes, "done");
    }
    const std::string posted = origin.request(3), followed = origin.request(4);
    EXPECT_EQ(posted.substr(0, 10), "POST /post");
    EXPECT_EQ(followed.substr(0, 11), "GET /final ") << followed;
    // The 303 is followed with a GET that carries no part of the posted form.
    EXPECT_EQ(followed.find("form=1"), std::string::npos);

    // Shut down first, so the log is read only after Log2 has finished with it.
    orvane::Log2::shutdown();
    const std::string log = framory::test::readFile(orvane::Log2::logFile("app"));
    EXPECT_NE(log.find("handleRedirect"), std::string::npos) << "debug records were written";
    EXPECT_NE(log.find("X-CSRFtoken"), std::string::npos) << "the request headers were traced, masked";
    // None of the four secret values may appear anywhere in the log.
    for (const char* secret : {"caller-cookie", "c2MbpeX1HTD0kCu=", "csrf-token-value", "cookie-from-302"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}
