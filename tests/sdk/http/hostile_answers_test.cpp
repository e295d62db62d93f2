// Answers that broke the client before, played by tests/support's hostile
// peer: each request must end with a clear error code, never hang, throw out
// of a blocking call, or hand over damage as a good page.

#include "orvane/http/cookie_store.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_downloader_helper_async.h"
#include "orvane/http/http_error.h"
#include "orvane/http/session_emulator.h"
#include "support/hostile_server.h"
#include "support/loopback_peers.h"
#include "transfer_harness.h"

#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>

#include <memory>

using namespace orvane::http;
using framory::test::Awaited;
using framory::test::HostileServer;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace {

class HostileAnswers : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new HostileServer(framory::test::trustedCertificates()); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    static boost::shared_ptr<HttpConnectionSettings> throughProxy(ProxyType type, const std::string& user = "")
    {
        auto settings = framory::test::shortTimeouts(10000);
        settings->proxy.type = type;
        settings->proxy.address = "127.0.0.1";
        settings->proxy.port = std::to_string(server_->port());
        settings->proxy.user = user;
        return settings;
    }

    static HostileServer* server_;
};

HostileServer* HostileAnswers::server_ = nullptr;

const error_code decodeFailure = boost::system::errc::make_error_code(boost::system::errc::bad_address);

TEST_F(HostileAnswers, BytesAfterTheEndOfACodedStreamFailTheBody)
{
    HttpDownloaderHelper helper(framory::test::shortTimeouts(10000), HttpHeaders(), nullptr);
    ASSERT_TRUE(helper.DownloadPage(server_->url("/gzip"), false)) << helper.GetLastError().message();
    EXPECT_EQ(helper.content(), HostileServer::plainBody());

    for (const char* path : {"/chain-trailing", "/deflate-trailing"}) {
        EXPECT_FALSE(helper.DownloadPage(server_->url(path), false)) << path;
        EXPECT_EQ(helper.GetLastError(), decodeFailure) << path << ": " << helper.GetLastError().message();
    }

    // On a shared context the failed body leaves the I/O thread free: the
    // next request on it completes.
    HttpApplicationContext context;
    context.connectionSettings(framory::test::shortTimeouts(10000));
    for (const char* path : {"/chain-trailing", "/gzip"}) {
        Awaited<bool> done;
        auto page = HttpDownloaderHelperAsync::create(context);
        page->DownloadPage([&](boost::shared_ptr<HttpDownloaderHelperAsync>, bool ok) { done.set(ok); },
                           server_->url(path), false);
        EXPECT_EQ(done.get(), std::string(path) == "/gzip") << path;
    }
}

TEST_F(HostileAnswers, AProxyThatHangsUpInsteadOfAnsweringIsAnError)
{
    const error_code socks4Failure(91, error::get_socks4_error_category());
    const error_code socks5Failure(1, error::get_socks5_error_category());
    struct Case {
        ProxyType type;
        std::string user;
        std::string url;
        error_code expected;
    };
    const Case cases[] = {
        {ProxyType::SOCKS4, "cut", server_->url("/echo"), socks4Failure},
        {ProxyType::SOCKS4, "silent", server_->url("/echo"), socks4Failure},
        {ProxyType::SOCKS5, "", "http://cut.test/", socks5Failure},
        {ProxyType::SOCKS5, "", "http://bound.test/", socks5Failure},
    };
    for (const Case& c : cases) {
        HttpDownloaderHelper helper(throughProxy(c.type, c.user), HttpHeaders(), nullptr);
        EXPECT_FALSE(helper.DownloadPage(c.url, false)) << c.url << " " << c.user;
        EXPECT_EQ(helper.GetLastError(), c.expected) << c.url << " " << c.user << ": "
                                                     << helper.GetLastError().message();
        EXPECT_EQ(helper.content(), "");
    }
}

TEST_F(HostileAnswers, ATlsCloseBeforeTheStatusLineIsAnError)
{
    HttpDownloaderHelper helper(framory::test::shortTimeouts(10000), HttpHeaders(), nullptr);
    for (const char* path : {"/tls-cut", "/tls-notify"}) {
        EXPECT_FALSE(helper.DownloadPage(server_->url(path, true), false)) << path;
        EXPECT_EQ(helper.GetLastError(), error_code(bhttp::error::end_of_stream))
            << path << ": " << helper.GetLastError().message();
    }
    // A close_notify in place of the handshake's answer (an address as host
    // sends no server name, which the peer takes as its cue).
    const std::string byAddress = "https://127.0.0.1:" + std::to_string(server_->port()) + "/";
    EXPECT_FALSE(helper.DownloadPage(byAddress, false));
    EXPECT_EQ(helper.GetLastError(), error_code(bhttp::error::end_of_stream)) << helper.GetLastError().message();
    // The same close after a body that only the close delimits is its end.
    EXPECT_TRUE(helper.DownloadPage(server_->url("/tls-close-delimited", true), false))
        << helper.GetLastError().message();
    EXPECT_EQ(helper.content(), "hello");

    // The asynchronous page download draws the same line.
    HttpApplicationContext context;
    context.connectionSettings(framory::test::shortTimeouts(10000));
    for (const char* path : {"/tls-cut", "/tls-close-delimited"}) {
        Awaited<bool> done;
        auto page = HttpDownloaderHelperAsync::create(context);
        page->DownloadPage([&](boost::shared_ptr<HttpDownloaderHelperAsync>, bool ok) { done.set(ok); },
                           server_->url(path, true), false);
        EXPECT_EQ(done.get(), std::string(path) == "/tls-close-delimited") << path;
    }
}

TEST_F(HostileAnswers, CookieFloodsStayBoundedAndNeverThrow)
{
    auto shared = std::make_shared<cookie_store>();
    auto session = HttpSessionEmulator::createExt(shared);
    HttpDownloaderHelper helper(framory::test::shortTimeouts(10000), HttpHeaders(), session);

    // Six cookies of 15,000 bytes over a redirect chain: each is over the
    // bound and is not kept.
    bool ok = false;
    ASSERT_NO_THROW(ok = helper.DownloadPage(server_->url("/cookies/big/6"), false));
    EXPECT_TRUE(ok) << helper.GetLastError().message();
    EXPECT_EQ(helper.content(), "done");
    EXPECT_EQ(shared->size(), 0u);

    // 10,000 small ones from one host: the newest 50 are kept, and requests
    // still work and carry them.
    for (int first = 0; first < 10000; first += 500)
        ASSERT_TRUE(helper.DownloadPage(server_->url("/cookies/many/" + std::to_string(first) + "/500"), false))
            << first << ": " << helper.GetLastError().message();
    EXPECT_EQ(shared->size(), 50u);
    ASSERT_TRUE(helper.DownloadPage(server_->url("/echo"), false)) << helper.GetLastError().message();
    const std::string& head = helper.content();
    EXPECT_NE(head.find("c9950=1"), std::string::npos);
    EXPECT_NE(head.find("c9999=1"), std::string::npos);
    EXPECT_EQ(head.find("c9949=1"), std::string::npos);

    // Within the bounds but together longer than a header field can be:
    // the request ends with an error code, also the later ones.
    session->reset();
    for (const char* path : {"/cookies/wide/18", "/echo"}) {
        ok = true;
        ASSERT_NO_THROW(ok = helper.DownloadPage(server_->url(path), false)) << path;
        EXPECT_FALSE(ok) << path;
        EXPECT_EQ(helper.GetLastError(), boost::system::errc::message_size)
            << path << ": " << helper.GetLastError().message();
    }
    session->reset();
    EXPECT_TRUE(helper.DownloadPage(server_->url("/echo"), false)) << helper.GetLastError().message();
}

} // namespace
