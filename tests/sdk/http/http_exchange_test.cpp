// The request on the wire, the response header and the body reads, against
// the scripted loopback server.

#include "support/connection_harness.h"
#include "support/loopback_peers.h"

#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/verb.hpp>
#include <gtest/gtest.h>

using namespace orvane::http;
using framory::test::Download;
using framory::test::Piece;
using framory::test::ScriptedServer;
namespace bhttp = boost::beast::http;
namespace asio = boost::asio;

namespace {

// Fields must each end in CRLF already. The function adds the empty line that ends the header,
// then the body.
std::string response(const std::string& statusLine, const std::string& fields, const std::string& body = {})
{
    return "HTTP/1.1 " + statusLine + "\r\n" + fields + "\r\n" + body;
}

// The body length matches Content-Length, so the client can finish reading without the connection
// closing.
const std::string ok = response("200 OK", "Content-Length: 2\r\n", "ok");

// A response whose header (status line to the empty line) is `size` bytes.
std::string headerOfSize(std::size_t size)
{
    const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Pad: ";
    const std::string end = "\r\n\r\n";
    // The padding fills X-Pad so the header is exactly size bytes. size must be at least the
    // length of the fixed parts, or the unsigned subtraction underflows.
    return start + std::string(size - start.size() - end.size(), 'p') + end;
}

std::string base(const ScriptedServer& server)
{
    // URLs carry the server's ephemeral port, which is why the expected Host fields include it.
    return "http://127.0.0.1:" + std::to_string(server.port());
}

} // namespace

TEST(HttpExchange, RequestsGoOnTheWireByteForByte)
{
    // One "*" route answers every path the same way, so the cases differ only in the request bytes
    // they produce.
    ScriptedServer server({{"*", {ScriptedServer::send(ok)}}});
    framory::test::IoThread thread;
    const std::string port = std::to_string(server.port());
    // These are the fields the client adds after its own in the default case. Expected requests
    // below are built from them.
    const std::string accepts = "Accept: */*\r\nAccept-Encoding: gzip, deflate\r\n";

    struct Case {
        const char* name;
        std::string url;
        std::function<void(RequestOptions&)> options;
        std::string expected;
    };
    // Each case is a name, a URL, a function that edits the stream's options, and the exact
    // request bytes the server must receive.
    const std::vector<Case> cases{
        {"plain GET, port in Host", base(server) + "/a?b=1", [](RequestOptions&) {},
         "GET /a?b=1 HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + accepts + "\r\n"},
        // A repeated name joins its first field (the library's rule).
        {"fields in order, Accept replaced, POST body", base(server) + "/post",
         [](RequestOptions& o) {
             o.setOption(option::method, bhttp::verb::post);
             // With keep_alive off on HTTP/1.1, Connection: close is the first field in the
             // expected request.
             o.setOption(option::keep_alive, false);
             o.addHeader("X-One", "1");
             // This matches the default Accept without regard to case, so the default is not sent.
             // The new field appears after the two X-One fields, even though it was added between
             // them.
             o.addHeader("accept", "text/html");
             o.addHeader("X-One", "2");
             // Five bytes of content give Content-Length: 5, placed after Accept-Encoding.
             o.setOption(option::content, std::string("a=b&c"));
         },
         "POST /post HTTP/1.1\r\nConnection: close\r\nHost: 127.0.0.1:" + port +
             "\r\nX-One: 1\r\nX-One: 2\r\naccept: text/html\r\nAccept-Encoding: gzip, deflate\r\nContent-Length: 5\r\n\r\na=b&c"},
        {"HTTP/1.0 kept alive, empty POST body", base(server) + "/",
         [](RequestOptions& o) {
             // Version 10 is HTTP/1.0, where keep-alive is written out as a field. An empty POST
             // body still sends Content-Length: 0.
             o.setOption(option::version, 10);
             o.setOption(option::keep_alive, true);
             o.setOption(option::method, bhttp::verb::post);
             o.setOption(option::content, std::string());
         },
         "POST / HTTP/1.0\r\nConnection: keep-alive\r\nHost: 127.0.0.1:" + port + "\r\n" + accepts +
             "Content-Length: 0\r\n\r\n"},
        // Through an HTTP proxy (the server plays it): the whole URL as the
        // target, the proxy's credentials, the origin's Host.
        {"HTTP proxy, IPv6 origin, user without password", "http://[::1]:8080/x?y",
         [&](RequestOptions& o) {
             o.setOption(option::proxy, true);
             o.setOption(option::proxy_address, std::string("127.0.0.1"));
             o.setOption(option::proxy_port, port);
             // The proxy port is the scripted server's own port, so the server receives the
             // proxied request.
             o.setOption(option::proxy_user, std::string("ann"));
         },
         "GET http://[::1]:8080/x?y HTTP/1.1\r\nHost: [::1]:8080\r\nProxy-Authorization: Basic YW5uOg==\r\n" + accepts +
             "\r\n"},
        {"default port left out of Host", "http://localhost:80/",
         [&](RequestOptions& o) {
             o.setOption(option::proxy, true);
             // With proxy_type 1 the target is still the absolute URL. Port 80 is dropped from
             // Host, and with no proxy_user no Proxy-Authorization field is sent.
             o.setOption(option::proxy_type, 1);
             o.setOption(option::proxy_address, std::string("127.0.0.1"));
             o.setOption(option::proxy_port, port);
         },
         "GET http://localhost:80/ HTTP/1.1\r\nHost: localhost\r\n" + accepts + "\r\n"},
    };
    // Request numbers start at 1, matching the pre-increment below.
    int n = 0;
    for (const auto& c : cases) {
        // A fresh stream per case makes the requests arrive in case order.
        auto stream = DownloadStream::make(thread.io, nullptr);
        c.options(stream->options());
        const Download result = framory::test::download(thread, stream, c.url);
        // result.open holds the outcome of connecting and reading the header; a false code means
        // success.
        EXPECT_FALSE(result.open) << c.name << ": " << result.open.message();
        EXPECT_EQ(result.body, "ok") << c.name;
        EXPECT_EQ(server.request(++n), c.expected) << c.name;
    }
}

TEST(HttpExchange, ResponseHeaderLimitsInterimAndRefusals)
{
    // Each route lists the server's scripted actions in order: send bytes, close, or stall.
    ScriptedServer server({
        {"/16384", {ScriptedServer::send(headerOfSize(16384))}},
        {"/16385", {ScriptedServer::send(headerOfSize(16385))}},
        {"/continue", {ScriptedServer::send(response("100 Continue", "") + response("102 Processing", "") + ok)}},
        {"/silent", {ScriptedServer::close()}},
        {"/cut-header", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Le"), ScriptedServer::close()}},
        {"/garbage", {ScriptedServer::send("HTTP/1.1 2x0 OK\r\n\r\n")}},
    });
    framory::test::IoThread thread;
    struct Case {
        const char* path;
        boost::system::error_code open;
        std::string body;
    };
    // The two sizes bracket the header limit: 16384 bytes are read, and one byte more fails with
    // buffer_overflow. /continue sends two 1xx interim responses before the real one, and both
    // must be skipped. A close before any byte is end_of_stream, while a close inside a field is
    // partial_message. A non-numeric status code is bad_status.
    const std::vector<Case> cases{
        {"/16384", {}, ""},
        {"/16385", bhttp::error::buffer_overflow, ""},
        {"/continue", {}, "ok"},
        {"/silent", bhttp::error::end_of_stream, ""},
        {"/cut-header", bhttp::error::partial_message, ""},
        {"/garbage", bhttp::error::bad_status, ""},
    };
    for (const auto& c : cases) {
        const Download result = framory::test::download(thread, DownloadStream::make(thread.io, nullptr), base(server) + c.path);
        EXPECT_EQ(result.open, c.open) << c.path << ": " << result.open.message();
        EXPECT_EQ(result.body, c.body) << c.path;
    }

    // A TRACE request with a body never reaches the wire.
    auto trace = DownloadStream::make(thread.io, nullptr);
    // TRACE with a body is refused with invalid_argument before anything is sent.
    trace->options().setOption(option::method, bhttp::verb::trace);
    trace->options().setOption(option::content, std::string("x"));
    EXPECT_EQ(framory::test::download(thread, trace, base(server) + "/trace").open, boost::system::errc::invalid_argument);
    // Request numbers continue after the table's requests, so cases.size() + 1 is the slot the
    // TRACE would have filled; it stays empty.
    EXPECT_EQ(server.request(static_cast<int>(cases.size()) + 1), "");
}

TEST(HttpExchange, BodyReadsDeliverPiecesAndTheEnd)
{
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // The routes that stall keep the connection open, so the body's end must come from its
    // framing, not from a close. The "/204" route sends Content-Length 0.
    ScriptedServer server({
        {"/204", {ScriptedServer::send(response("200 OK", "Content-Length: 0\r\n")), ScriptedServer::stall()}},
        {"/ten", {ScriptedServer::send(response("200 OK", "Content-Length: 10\r\n", "0123456789")), ScriptedServer::stall()}},
        {"/eight", {ScriptedServer::send(response("200 OK", "Content-Length: 8\r\n", "01234567")), ScriptedServer::stall()}},
        {"/cut", {ScriptedServer::send(response("200 OK", "Content-Length: 10\r\n", "012345")), ScriptedServer::close()}},
        {"/chunks", {ScriptedServer::send(response("200 OK", chunked, "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"))}},
        {"/bad-chunk", {ScriptedServer::send(response("200 OK", chunked, "3\r\nabc\r\nzz\r\n"))}},
        {"/until-close", {ScriptedServer::send(response("200 OK", "", "all of it")), ScriptedServer::close()}},
    });
    framory::test::IoThread thread;
    // need_buffer marks a read that filled its buffer with more to come; eof marks the body's end.
    const boost::system::error_code more = bhttp::error::need_buffer, end = asio::error::eof;
    struct Case {
        const char* path;
        std::vector<Piece> pieces;
        std::string body;
    };
    // One read more after the end: it ends at once, without bytes.
    const std::vector<Case> cases{
        {"/204", {{end, 0}, {end, 0}}, ""},
        {"/ten", {{more, 4}, {more, 4}, {end, 2}, {end, 0}}, "0123456789"},
        {"/eight", {{more, 4}, {end, 4}, {end, 0}}, "01234567"},
        {"/cut", {{more, 4}, {bhttp::error::partial_message, 2}}, "012345"},
        {"/chunks", {{more, 4}, {end, 1}, {end, 0}}, "abcde"},
        {"/bad-chunk", {{bhttp::error::bad_chunk, 3}}, "abc"},
        {"/until-close", {{more, 4}, {more, 4}, {end, 1}, {end, 0}}, "all of it"},
    };
    // Example with /ten: ten bytes come as 4 and 4 with more to come, then the last 2 with eof,
    // then a read that ends at once with 0. In /eight the body ends on a buffer boundary, so the
    // second read already reports eof with 4 bytes. In /cut, six of ten promised bytes arrive as
    // 4, then 2 with partial_message.
    for (const auto& c : cases) {
        const Download result =
            framory::test::download(thread, DownloadStream::make(thread.io, nullptr), base(server) + c.path, 4, 1);
        EXPECT_FALSE(result.open) << c.path;
        EXPECT_EQ(result.pieces, c.pieces) << c.path;
        // The body collects only the payload. For /chunks the chunk framing is removed, and for
        // /bad-chunk the valid "abc" still comes out before bad_chunk.
        EXPECT_EQ(result.body, c.body) << c.path;
    }
}
