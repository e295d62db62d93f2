// The remote settings document against scripted loopback servers.
#include "orvane/instagram2/application_settings.h"

#include "support/loopback_peers.h"
#include "support/proxy_peers.h"

#include "orvane/AsioContext.h"
#include "orvane/http/http_context.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/spawn.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace framory::test;
using orvane::ApplicationSettings;
using orvane::http::HttpApplicationContext;

namespace {

// A complete HTTP/1.1 answer; Content-Length and Connection: close let the client read the whole
// body, and the connection ends after each answer.
std::string response(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string url(int port, const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// A port on which nothing listens: bound once, then released.
int refusedPort()
{
    // Binding port 0 lets the system pick a free port; the acceptor closes when the function
    // returns, so later connects to that port are refused.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// The document server of every case: /ok and /other answer 200, /missing 404,
// /silent accepts and never answers.
class Documents : public ::testing::Test {
protected:
    // One server is shared by every test in the suite, so its log of requests keeps growing from
    // test to test.
    static void SetUpTestSuite()
    {
        server_ = new ScriptedServer({{"/ok", {ScriptedServer::send(response("200 OK", "{\"doc\":1}"))}},
                                      {"/other", {ScriptedServer::send(response("200 OK", "{\"doc\":2}"))}},
                                      {"/missing", {ScriptedServer::send(response("404 Not Found", "gone"))}},
                                      {"/silent", {ScriptedServer::stall()}}});
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    static int port() { return server_->port(); }
    static ScriptedServer* server_;

    // Each test gets its own HTTP context, so the proxy settings of one test do not reach the
    // others.
    HttpApplicationContext http_;
};

ScriptedServer* Documents::server_ = nullptr;

} // namespace

TEST_F(Documents, TheFirstAddressThatAnswers200Wins)
{
    ApplicationSettings document(http_, "");
    // With no addresses, reload fails but does not clear loaded, and the empty content stays.
    EXPECT_FALSE(document.reload()) << "no addresses";
    EXPECT_TRUE(document.loaded()) << "no address leaves the constructed document alone";

    // The first address refuses the connection, and the second answers 200 and is used.
    document.setUrl({url(refusedPort(), "/ok"), url(port(), "/ok")});
    EXPECT_TRUE(document.reload());
    EXPECT_EQ(document.content(), "{\"doc\":1}");
    EXPECT_TRUE(document.loaded());

    document.setUrl({url(port(), "/missing"), url(port(), "/other")});
    // setUrl clears loaded until the next reload succeeds.
    EXPECT_FALSE(document.loaded());
    EXPECT_EQ(document.content(), "{\"doc\":1}") << "setUrl keeps the content";
    EXPECT_TRUE(document.reload());
    // The 404 from /missing is skipped, and /other supplies the content.
    EXPECT_EQ(document.content(), "{\"doc\":2}");
}

TEST_F(Documents, AllAddressesFailingKeepsTheOldContentNotLoaded)
{
    ApplicationSettings document(http_, "previous");
    document.setUrl({url(refusedPort(), "/ok"), url(port(), "/missing")});
    EXPECT_FALSE(document.reload());
    EXPECT_FALSE(document.loaded());
    EXPECT_EQ(document.content(), "previous");
}

TEST_F(Documents, AServerThatNeverAnswersFailsAfterFiveSecondsOnACopyOfTheSettings)
{
    ApplicationSettings document(http_);
    document.setUrl({url(port(), "/silent")});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(document.reload());
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bounds around five seconds leave room for scheduling delays on a slow machine.
    EXPECT_GE(seconds, 4.0);
    EXPECT_LE(seconds, 10.0);
    // The context's own open time-out of 120000 is unchanged, so the short limit was applied to a
    // copy of the settings.
    EXPECT_EQ(http_.connectionSettings()->openTimeout, 120000) << "the context keeps its own time-out";
}

TEST_F(Documents, ReloadAsyncSendsNothingOnceLoaded)
{
    // Finds the first free request number, counting from 1, so the requests of earlier tests on
    // the shared server are not counted.
    const int silentBefore = [] {
        int n = 1;
        while (!server_->request(n).empty())
            ++n;
        return n;
    }();
    ApplicationSettings document(http_);
    document.setUrl({url(port(), "/missing"), url(port(), "/ok")});
    // One worker thread does the downloads while the coroutine on io waits.
    auto asio = std::make_shared<orvane::AsioContext>(orvane::AsioContext::ThreadsConfig(1));
    boost::asio::io_context io;
    bool first = false, second = false;
    boost::asio::spawn(
        io,
        [&](boost::asio::yield_context yield) {
            first = document.reloadAsync(asio, yield);
            second = document.reloadAsync(asio, yield);
        },
        [](std::exception_ptr error) {
            if (error)
                std::rethrow_exception(error);
        });
    io.run();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(document.content(), "{\"doc\":1}");
    // Two requests (the 404 and the 200), none for the second call.
    EXPECT_NE(server_->request(silentBefore + 1), "");
    // No third request means the second reloadAsync returned true without contacting the server.
    EXPECT_EQ(server_->request(silentBefore + 2), "");
}

TEST_F(Documents, TheDownloadGoesThroughTheContextsProxy)
{
    const ProxyCredentials credentials{"framory", "s3cret-Pw"};
    // The proxy forwards to the document server and requires these credentials.
    TinyProxy proxy(credentials, port());
    auto& proxySettings = http_.connectionSettings()->proxy;
    proxySettings.address = "127.0.0.1";
    proxySettings.port = std::to_string(proxy.port());
    proxySettings.user = credentials.user;
    proxySettings.password = credentials.password;

    ApplicationSettings document(http_);
    document.setUrl({url(port(), "/other")});
    EXPECT_TRUE(document.reload());
    EXPECT_EQ(document.content(), "{\"doc\":2}");

    // Wrong credentials: the proxy refuses (407), so the proxy was used.
    proxySettings.password = "wrong";
    // The password is changed after the document was built, so the proxy settings are read from
    // the context again at each reload.
    EXPECT_FALSE(document.reload());
}
