// Plain and TLS connections: TLS against nginx and scripted peers with the
// test CA, misuse, connections released while an operation waits, and the
// asynchronous close.

#include "support/connection_harness.h"
#include "http/http_stream.h"
#include "support/loopback_peers.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvane::http;
using namespace orvane::http::detail;
using framory::test::Awaited;
using framory::test::Download;
using framory::test::IoThread;
using framory::test::ScriptedServer;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace {

const framory::test::TestCertificates& certificates()
{
    // nginx and the scripted TLS peers share this one certificate set.
    return framory::test::trustedCertificates();
}

std::string url(const std::string& scheme, const std::string& host, int port, const std::string& path = "/")
{
    // The port is always written out, even when it is the scheme's default.
    return scheme + "://" + host + ":" + std::to_string(port) + path;
}

// Splits the URL into the option tree that HttpStream and HttpSStream take directly, without a
// DownloadStream.
RequestOptionTree optionsFor(const std::string& address)
{
    RequestOptions options;
    options.splitUrl(address);
    return options.tree();
}

// Runs asyncOpen on the io thread and waits for its result. When get() yields no value, the result
// is timed_out.
template <typename Connection>
error_code openAndWait(IoThread& thread, Connection& connection, const std::string& host, int port, bool* inPlace = nullptr)
{
    Awaited<error_code> opened;
    // The flag is set just after asyncOpen returns, inside the same run. If the handler already
    // ran by then it saw false, so inPlace becomes true only for a handler invoked in place. The
    // shared pointer keeps the flag alive for a later handler.
    auto returned = std::make_shared<bool>(false);
    thread.run([&] {
        connection.asyncOpen(std::string(host), std::to_string(port), "/", [&, returned](error_code ec) {
            if (inPlace)
                *inPlace = !*returned;
            opened.set(ec);
        });
        *returned = true;
    });
    return opened.get().value_or(asio::error::timed_out);
}

// The response has a length, so the client ends the body without waiting for a close.
const std::string okResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

} // namespace

TEST(HttpStream, TlsWithNginxVerifiesAndSendsTheServerName)
{
    framory::test::NginxServer nginx(certificates(), "localhost");
    IoThread thread;
    // Both the host name and the address must pass certificate verification.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const Download result =
            framory::test::download(thread, DownloadStream::make(thread.io, nullptr), url("https", host, nginx.port()));
        EXPECT_FALSE(result.open) << host << ": " << result.open.message();
        EXPECT_EQ(result.body, "served by nginx\n") << host;
    }
    // No server name for an address; the certificate's IP entry matched it.
    EXPECT_EQ(nginx.accessLog(2), "localhost 200\n- 200\n");
}

// Each connection makes one request, yet a later connection to the same
// host name and port resumes the TLS session of an earlier one; another name
// for the same server, or another server, makes a full handshake.
TEST(HttpStream, TlsResumesTheSessionOfTheSameHostAndPortOnly)
{
    framory::test::NginxServer nginx(certificates(), "localhost");
    framory::test::NginxServer other(certificates(), "localhost");
    IoThread thread;
    // Each fetch uses a new stream, so any session reuse must cross separate connections.
    const auto fetch = [&](const std::string& host, int port) {
        const Download result =
            framory::test::download(thread, DownloadStream::make(thread.io, nullptr), url("https", host, port));
        EXPECT_FALSE(result.open) << host << ": " << result.open.message();
        EXPECT_EQ(result.body, "served by nginx\n") << host;
    };
    fetch("localhost", nginx.port());
    fetch("localhost", nginx.port());
    fetch("127.0.0.1", nginx.port());
    fetch("localhost", nginx.port());
    fetch("localhost", other.port());
    // There is one log line per handshake: "." for full, "r" for resumed. The fourth fetch resumes
    // although an address fetch came between, so more than the last session is kept.
    EXPECT_EQ(nginx.sessionsLog(4), ".\nr\n.\nr\n");
    // The second server sees only a full handshake, although the host name is the same.
    EXPECT_EQ(other.sessionsLog(1), ".\n");
}

TEST(HttpStream, TlsHandshakeRefusesWrongNameUntrustedCaAndTls13Only)
{
    struct Case {
        const char* name;
        const char* certificate;
        bool tls13Only;
    };
    IoThread thread;
    // The cases are a certificate for another name, one signed by a CA outside the test set, and a
    // peer limited to TLS 1.3. The test expects each one to be refused.
    for (const Case& c : {Case{"another name", "other", false}, Case{"untrusted CA", "rogue", false},
                          Case{"TLS 1.3 only", "localhost", true}}) {
        ScriptedServer server({{"*", {ScriptedServer::send(okResponse)}}}, &certificates(), c.certificate, c.tls13Only);
        const Download result =
            framory::test::download(thread, DownloadStream::make(thread.io, nullptr), url("https", "localhost", server.port()));
        // An alert from the TLS library, or the peer hanging up on the hello.
        EXPECT_TRUE(result.open.category() == asio::error::get_ssl_category() ||
                    result.open == bhttp::error::end_of_stream)
            << c.name << ": " << result.open.message();
        // The server recorded no request, so the client stopped before sending anything.
        EXPECT_EQ(server.request(1), "") << c.name;
    }
}

TEST(HttpStream, TlsBodyEndsWithAndWithoutCloseNotify)
{
    const std::string head = "HTTP/1.1 200 OK\r\n";
    ScriptedServer server(
        {
            {"/until-close/notify", {ScriptedServer::send(head + "\r\nabc"), ScriptedServer::close()}},
            {"/until-close/drop", {ScriptedServer::send(head + "\r\nabc"), ScriptedServer::abort()}},
            {"/length/drop", {ScriptedServer::send(head + "Content-Length: 10\r\n\r\nabc"), ScriptedServer::abort()}},
            {"/chunked/drop",
             {ScriptedServer::send(head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"), ScriptedServer::abort()}},
            {"/complete/drop", {ScriptedServer::send(okResponse), ScriptedServer::abort()}},
        },
        &certificates());
    IoThread thread;
    struct Case {
        const char* path;
        error_code end;
        std::string body;
    };
    // A TLS peer that drops the connection ends a close-delimited body
    // normally; inside a delimited body it is a cut.
    const error_code eof = asio::error::eof, cut = bhttp::error::partial_message;
    // The first two routes differ only in close versus abort, and both must end with eof.
    // Length-framed and chunked bodies that are aborted early must end with partial_message.
    for (const Case& c : {Case{"/until-close/notify", eof, "abc"}, Case{"/until-close/drop", eof, "abc"},
                          Case{"/length/drop", cut, "abc"}, Case{"/chunked/drop", cut, "abc"}}) {
        const Download result =
            framory::test::download(thread, DownloadStream::make(thread.io, nullptr), url("https", "localhost", server.port(), c.path));
        // The header read must succeed; the outcome is carried by the last read's code.
        ASSERT_FALSE(result.open) << c.path << ": " << result.open.message();
        ASSERT_FALSE(result.pieces.empty()) << c.path;
        EXPECT_EQ(result.pieces.back().ec, c.end) << c.path << ": " << result.pieces.back().ec.message();
        EXPECT_EQ(result.body, c.body) << c.path;
    }

    // The close notification goes to a peer that has dropped the connection:
    // the close still ends, with the socket's own result.
    auto stream = DownloadStream::make(thread.io, nullptr);
    ASSERT_FALSE(framory::test::download(thread, stream, url("https", "localhost", server.port(), "/complete/drop")).open);
    // boost::get on the variant throws if stream() holds another alternative, so an https URL must
    // yield an HttpSStream.
    auto connection = boost::get<boost::shared_ptr<HttpSStream>>(stream->stream());
    Awaited<error_code> closed;
    thread.run([&] { connection->asyncClose([&](error_code ec) { closed.set(ec); }); });
    EXPECT_EQ(closed.get(), error_code());
    EXPECT_FALSE(connection->isOpen());
}

TEST(HttpStream, MisuseEndsWithItsCodeAndNeverInPlace)
{
    ScriptedServer server({{"*", {ScriptedServer::send(okResponse), ScriptedServer::stall()}}});
    IoThread thread;
    const RequestOptionTree options = optionsFor(url("http", "127.0.0.1", server.port()));

    // Not owned by a shared pointer: nothing can hold it.
    HttpStream loose(thread.io, options, nullptr);
    bool inPlace = true;
    EXPECT_EQ(openAndWait(thread, loose, "127.0.0.1", server.port(), &inPlace), asio::error::bad_descriptor);
    EXPECT_FALSE(inPlace);
    Awaited<error_code> looseClose;
    loose.asyncClose([&](error_code ec) { looseClose.set(ec); });
    EXPECT_EQ(looseClose.get(), error_code(asio::error::bad_descriptor));

    auto connection = HttpStream::make(thread.io, options, nullptr);
    error_code ec = asio::error::timed_out;
    // ec starts as timed_out, so a false ec afterwards shows that close cleared it on a
    // never-opened stream.
    connection->close(ec);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(connection->isOpen());
    Awaited<std::pair<error_code, std::size_t>> early;
    char byte;
    // A read after close fails with not_connected and zero bytes.
    connection->asyncReadSome(asio::buffer(&byte, 1), [&](const error_code& e, std::size_t n) { early.set({e, n}); });
    EXPECT_EQ(early.get(), std::make_pair(error_code(asio::error::not_connected), std::size_t(0)));
    Awaited<error_code> neverOpened;
    connection->asyncClose([&](error_code e) { neverOpened.set(e); });
    // An asynchronous close of a stream that never opened ends with success.
    EXPECT_EQ(neverOpened.get(), error_code());

    // Opens once: again while open, and again after a close.
    auto once = HttpStream::make(thread.io, options, nullptr);
    EXPECT_EQ(openAndWait(thread, *once, "127.0.0.1", server.port()), error_code());
    // A second open while open gives already_open, and an open after close gives in_progress.
    // Neither runs its handler in place.
    EXPECT_EQ(openAndWait(thread, *once, "127.0.0.1", server.port(), &inPlace), asio::error::already_open);
    EXPECT_FALSE(inPlace);
    once->close(ec);
    EXPECT_EQ(openAndWait(thread, *once, "127.0.0.1", server.port()), asio::error::in_progress);

    // Unknown proxy kinds.
    for (const char* type : {"4", "-1"}) {
        RequestOptionTree proxied = options;
        proxied.put(option::proxy, true);
        proxied.put(option::proxy_type, type);
        auto viaProxy = HttpStream::make(thread.io, proxied, nullptr);
        EXPECT_EQ(openAndWait(thread, *viaProxy, "127.0.0.1", server.port(), &inPlace),
                  asio::error::operation_not_supported)
            << type;
        EXPECT_FALSE(inPlace);
    }
}

TEST(HttpStream, ReleasedWhileWaitingEndsOnceWithAnError)
{
    IoThread thread;
    // The acceptor listens on an ephemeral port but accepts nothing in the first case, so the open
    // there is left waiting.
    asio::ip::tcp::acceptor acceptor(thread.io, {asio::ip::make_address("127.0.0.1"), 0});
    const int port = acceptor.local_endpoint().port();
    const RequestOptionTree options = optionsFor(url("https", "localhost", port));

    // Resolving: released in the handler that started the open.
    {
        Awaited<error_code> opened;
        thread.run([&] {
            // The only shared pointer here is local to this lambda, so the connection is released
            // right after asyncOpen returns. The handler must still end once with an error.
            auto connection = HttpStream::make(thread.io, options, nullptr);
            connection->asyncOpen("localhost", std::to_string(port), "/", [&](error_code ec) { opened.set(ec); });
        });
        const auto ec = opened.get();
        ASSERT_TRUE(ec);
        EXPECT_TRUE(*ec) << ec->message();
        thread.run([] {});
        // The extra empty run lets a second handler call, if there were one, show up in calls().
        EXPECT_EQ(opened.calls(), 1);
    }

    // Handshaking (the client's hello has arrived) and reading the header
    // (the request has arrived): released when the peer has read something.
    for (const bool tls : {true, false}) {
        // The connection is held as the base type, so the peer callback can release either stream
        // kind the same way.
        boost::shared_ptr<HttpBase> connection;
        asio::ip::tcp::socket peer(thread.io);
        std::array<char, 512> received;
        Awaited<error_code> opened;
        thread.run([&] {
            auto open = [&](auto made) {
                connection = made;
                made->asyncOpen("127.0.0.1", std::to_string(port), "/", [&](error_code ec) { opened.set(ec); });
            };
            if (tls)
                open(HttpSStream::make(thread.io, options, nullptr));
            else
                open(HttpStream::make(thread.io, options, nullptr));
            acceptor.async_accept(peer, [&](error_code) {
                peer.async_read_some(asio::buffer(received), [&](error_code, std::size_t) {
                    // The test drops its reference while the open's handshake or header read is
                    // pending; that handler must end the open once with an error.
                    connection.reset();
                    // A header read holds its connection until the peer goes.
                    peer.close();
                });
            });
        });
        const auto ec = opened.get();
        ASSERT_TRUE(ec) << (tls ? "handshake" : "header");
        EXPECT_TRUE(*ec) << ec->message();
        thread.run([] {});
        EXPECT_EQ(opened.calls(), 1);
    }
}
