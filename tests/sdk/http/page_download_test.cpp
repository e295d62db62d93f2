// HttpDownloaderHelper (blocking) and HttpDownloaderHelperAsync: what a page
// download reports for error statuses, redirects, cut and slow bodies.

#include "orvane/http/cookie_store.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_downloader_helper_async.h"
#include "orvane/http/http_error.h"
#include "orvane/http/session_emulator.h"
#include "orvane/string_output_stream.h"
#include "support/loopback_daemon.h"
#include "support/loopback_peers.h"
#include "transfer_harness.h"

#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvane::http;
using framory::test::Awaited;
using framory::test::ScriptedServer;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace {

// Statuses reported by the helpers carry the HTTP error category, so comparisons need the same
// category and not just the number.
error_code httpStatus(int status)
{
    return {status, get_http_error_category()};
}

// Each path maps to the steps the scripted server takes. "/eof" has no length, so its body ends at
// close. "/cut" announces 100 bytes, sends 10 and closes. "/stall" sends the same 10 bytes and
// then goes silent, so only the read timeout ends it. "/eof-no-notify" aborts instead of closing.
ScriptedServer::Scenario pages()
{
    return {
        {"/404", {ScriptedServer::send("HTTP/1.1 404 Not Found\r\nSet-Cookie: seen=404\r\nContent-Length: 9\r\n\r\n"
                                       "not found")}},
        {"/ok", {ScriptedServer::send("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 9\r\n\r\npage body")}},
        {"/redirect", {ScriptedServer::send("HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n")}},
        {"/eof", {ScriptedServer::send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil eof"),
                  ScriptedServer::close()}},
        {"/eof-no-notify", {ScriptedServer::send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil eof"),
                            ScriptedServer::abort()}},
        {"/cut", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"),
                  ScriptedServer::close()}},
        {"/stall", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"),
                    ScriptedServer::stall()}},
    };
}

} // namespace

// One helper and one session are reused across every call. Cookies set by earlier responses
// therefore go out with later requests, and the options set by interruptOnError and
// interruptOnHeaders last until they are set back.
TEST(PageDownload, BlockingResultsFollowTheOpenAndTheBodysEnd)
{
    ScriptedServer server(pages());
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto session = HttpSessionEmulator::createExt(cookie_store());
    HttpDownloaderHelper helper(framory::test::shortTimeouts(), HttpHeaders{{"User-Agent", "framory-test"}}, session);

    // By default an error status stops before the body: content stays empty, but headers and
    // cookies are kept. httpError stays clear because the transport itself worked.
    EXPECT_FALSE(helper.DownloadPage(base + "/404", false));
    EXPECT_EQ(helper.GetLastError(), httpStatus(404));
    EXPECT_EQ(helper.content(), "");
    EXPECT_EQ(helper.GetResponse().headers.GetHeader("Set-Cookie"), "seen=404");
    EXPECT_EQ(helper.GetResponse().cookies.GetValue("seen"), "404");
    EXPECT_FALSE(helper.GetResponse().httpError);
    EXPECT_EQ(session->cookies(base + "/").GetValue("seen"), "404") << "the session took the response's cookies";

    helper.interruptOnError(false);
    // With interruptOnError off, the error body is read, but the call still fails with the status.
    EXPECT_FALSE(helper.DownloadPage(base + "/404", false));
    EXPECT_EQ(helper.GetLastError(), httpStatus(404));
    EXPECT_EQ(helper.content(), "not found");
    helper.interruptOnError(true);

    helper.interruptOnHeaders(true);
    // Stopping after the headers counts as success with an empty body, and the cookies are still
    // read.
    EXPECT_TRUE(helper.DownloadPage(base + "/ok", false));
    EXPECT_EQ(helper.content(), "");
    EXPECT_EQ(helper.GetResponse().cookies.GetValue("a"), "1");
    helper.interruptOnHeaders(false);

    EXPECT_TRUE(helper.DownloadPage(base + "/ok", true));
    EXPECT_TRUE(helper.DownloadPage(base + "/ok", false));
    EXPECT_EQ(helper.content(), "page body");
    // The true flag sends a HEAD. The following GET carries the cookies the session took from
    // earlier responses and the headers given at construction.
    EXPECT_EQ(server.request(4).substr(0, 9), "HEAD /ok ");
    EXPECT_EQ(server.request(5).substr(0, 8), "GET /ok ");
    EXPECT_NE(server.request(5).find("Cookie: "), std::string::npos) << "the session's cookies go out";
    EXPECT_NE(server.request(5).find("User-Agent: framory-test"), std::string::npos);

    // The 302 is followed to "/ok" for the content, but the response's url stays the one asked
    // for.
    EXPECT_TRUE(helper.DownloadPage(base + "/redirect", false));
    EXPECT_EQ(helper.GetResponse().url, base + "/redirect");
    EXPECT_EQ(helper.content(), "page body");

    // A body with no length that ends when the peer closes is a normal end, with no error.
    EXPECT_TRUE(helper.DownloadPage(base + "/eof", false));
    EXPECT_EQ(helper.GetLastError(), error_code());
    EXPECT_EQ(helper.content(), "until eof");

    // A good open is not enough: the body must end as announced.
    EXPECT_FALSE(helper.DownloadPage(base + "/cut", false));
    EXPECT_EQ(helper.GetLastError(), error_code(bhttp::error::partial_message));
    EXPECT_FALSE(helper.DownloadPage(base + "/stall", false));
    // The stalled body ends by the read timeout from shortTimeouts and is reported as ETIMEDOUT in
    // the system category.
    EXPECT_EQ(helper.GetLastError(), error_code(ETIMEDOUT, boost::system::system_category()));

    // An unknown scheme and a string that does not parse as a URL fail before any connection is
    // made, each with its own error.
    EXPECT_FALSE(helper.DownloadPage("gopher://127.0.0.1/", false));
    EXPECT_EQ(helper.GetLastError(), error_code(asio::error::operation_not_supported));
    EXPECT_FALSE(helper.DownloadPage("no url at all", false));
    EXPECT_EQ(helper.GetLastError(), boost::system::errc::invalid_argument);
}

TEST(PageDownload, TlsPeerWithoutCloseNotifyEndsABodyNormally)
{
    // The server uses the test certificates, and the URL names localhost so the name check has a
    // name to match.
    ScriptedServer server(pages(), &framory::test::trustedCertificates());
    const std::string url = "https://localhost:" + std::to_string(server.port()) + "/eof-no-notify";
    HttpDownloaderHelper helper(framory::test::shortTimeouts(5000), HttpHeaders(), nullptr);
    EXPECT_TRUE(helper.DownloadPage(url, false)) << helper.GetLastError().message();
    EXPECT_EQ(helper.content(), "until eof");

    HttpApplicationContext context;
    context.connectionSettings(framory::test::shortTimeouts(5000));
    Awaited<bool> done;
    auto page = HttpDownloaderHelperAsync::create(context);
    page->DownloadPage([&](boost::shared_ptr<HttpDownloaderHelperAsync>, bool ok) { done.set(ok); }, url, false);
    EXPECT_EQ(done.get(), true) << page->GetLastError().message();
    EXPECT_EQ(page->GetContent(), "until eof");
}

TEST(PageDownload, AsynchronousResultsReadEveryBody)
{
    ScriptedServer server(pages());
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    HttpApplicationContext context;
    context.connectionSettings(framory::test::shortTimeouts());
    auto session = HttpSessionEmulator::createExt(cookie_store());
    context.session(session);

    // The Awaited is held by shared_ptr so the handler holds its own copy. calls() confirms the
    // completion ran exactly once.
    auto download = [&](const std::string& url) {
        auto done = std::make_shared<Awaited<bool>>();
        auto page = HttpDownloaderHelperAsync::create(context);
        page->DownloadPage([done](boost::shared_ptr<HttpDownloaderHelperAsync>, bool ok) { done->set(ok); }, url,
                           false);
        const auto ok = done->get();
        EXPECT_TRUE(ok) << "no completion for " << url;
        EXPECT_EQ(done->calls(), 1);
        return std::make_pair(ok.value_or(false), page);
    };

    {
        // Unlike the blocking helper, the async download reads the error body to its end and
        // reports success. The status goes to GetHttpError, and GetLastError stays empty.
        auto [ok, page] = download(base + "/404");
        EXPECT_TRUE(ok) << "the error page was read to its end";
        EXPECT_EQ(page->GetHttpError(), httpStatus(404));
        EXPECT_EQ(page->GetLastError(), error_code());
        EXPECT_EQ(page->GetContent(), "not found");
        EXPECT_EQ(page->GetCookies().GetValue("seen"), "404");
        EXPECT_EQ(session->cookies(base + "/").GetValue("seen"), "404");
        EXPECT_EQ(page->GetResponse().httpError, httpStatus(404));
    }
    {
        auto [ok, page] = download(base + "/redirect");
        EXPECT_TRUE(ok);
        EXPECT_EQ(page->GetUrl(), base + "/redirect");
        EXPECT_EQ(page->GetContent(), "page body");
    }
    {
        auto [ok, page] = download(base + "/eof");
        EXPECT_TRUE(ok);
        EXPECT_EQ(page->GetContent(), "until eof");
    }
    {
        // A body cut short is a read error, not an HTTP one: GetHttpError stays empty and
        // GetLastError holds partial_message.
        auto [ok, page] = download(base + "/cut");
        EXPECT_FALSE(ok);
        EXPECT_EQ(page->GetHttpError(), error_code());
        EXPECT_EQ(page->GetLastError(), error_code(bhttp::error::partial_message));
    }
    {
        // Nothing listens on a free loopback port, so the refusal is reported through GetHttpError
        // and also sets GetLastError.
        auto [ok, page] = download("http://127.0.0.1:" + std::to_string(framory::test::freeLoopbackPort()) + "/");
        EXPECT_FALSE(ok);
        EXPECT_EQ(page->GetHttpError(), error_code(asio::error::connection_refused));
        EXPECT_TRUE(page->GetLastError());
    }
}

TEST(PageDownload, StringOutputStreamKeepsItsBound)
{
    auto text = boost::make_shared<std::stringstream>();
    // Bound of 10 bytes: writes of 6 and 4 fill it exactly, so the 11th byte throws body_limit and
    // none of that write's bytes reach the text.
    orvane::StringOutputStream bounded(text, 10);
    char bytes[] = "0123456789ab";
    EXPECT_EQ(bounded.write(6, bytes), 6u);
    EXPECT_EQ(bounded.write(4, bytes), 4u);
    try {
        bounded.write(1, bytes);
        ADD_FAILURE() << "no throw beyond the bound";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), error_code(bhttp::error::body_limit));
    }
    EXPECT_EQ(text->str(), "0123450123");

    // Without a stream the bytes are counted as written and dropped, even past the bound of 1.
    orvane::StringOutputStream discarding(boost::shared_ptr<std::stringstream>(), 1);
    EXPECT_EQ(discarding.write(12, bytes), 12u);
}

TEST(PageDownload, AnAsynchronousDownloadDroppedAtShutdownFreesItsHelper)
{
    ScriptedServer server(pages());
    boost::weak_ptr<HttpDownloaderHelperAsync> left;
    bool called = false;
    {
        HttpApplicationContext context;
        // The timeout is long enough that it cannot end the stalled body before the context is
        // destroyed.
        context.connectionSettings(framory::test::shortTimeouts(60000));
        auto page = HttpDownloaderHelperAsync::create(context);
        page->DownloadPage([&](boost::shared_ptr<HttpDownloaderHelperAsync>, bool) { called = true; },
                           "http://127.0.0.1:" + std::to_string(server.port()) + "/stall", false);
        left = page;
    }
    // The context went away with the body still stalled: the transfer's
    // handlers were dropped, and nothing may keep the helper alive.
    EXPECT_TRUE(left.expired());
    // Dropping the handlers means the completion never ran, so a caller waiting on it gets no
    // result at all.
    EXPECT_FALSE(called);
}
