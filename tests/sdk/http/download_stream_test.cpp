// DownloadStream: schemes, the redirect loop and file URLs.

#include "support/connection_harness.h"
#include "orvane/http/http_error.h"
#include "support/loopback_peers.h"
#include "support/temp_dir.h"
#include "support/log_capture.h"

#include <boost/beast/http/verb.hpp>
#include <gtest/gtest.h>

#include <fstream>

using namespace orvane::http;
using framory::test::Download;
using framory::test::IoThread;
using framory::test::Piece;
using framory::test::ScriptedServer;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace {

// Builds a scripted reply with the given status, a Location header and an empty body, so the
// stream must decide whether to follow it.
ScriptedServer::Action redirect(int status, const std::string& location)
{
    return ScriptedServer::send("HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
                                "\r\nContent-Length: 0\r\n\r\n");
}

// Unfollowed or unsuccessful replies are reported from open as the status number in the HTTP error
// category, so expectations build the same code.
error_code httpStatus(int status)
{
    return {status, get_http_error_category()};
}

// The request line of a captured request.
std::string requestLine(const std::string& request)
{
    return request.substr(0, request.find("\r\n"));
}

} // namespace

// server.request(n) counts requests across every case in the test, which is why seen increases
// through all the loops in order.
TEST(DownloadStream, RedirectsFollowTheirLimitsAndRules)
{
    framory::test::AppLogCapture log;
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    ScriptedServer server({
        {"/final", {ScriptedServer::send(ok)}},
        {"/301", {redirect(301, "/final")}},
        {"/a/1", {redirect(302, "2")}},
        {"/a/2", {redirect(307, "../a/3")}},
        {"/a/3", {redirect(308, "/final")}},
        {"/file", {redirect(302, "file:///etc/passwd")}},
        {"/303", {redirect(303, "/final")}},
        {"/307", {redirect(307, "/final")}},
        {"/nowhere", {ScriptedServer::send("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n")}},
        {"/299", {ScriptedServer::send("HTTP/1.1 299 Odd\r\nContent-Length: 0\r\n\r\n")}},
        {"/raw", {redirect(302, "/caf\xC3\xA9")}},
        {"/caf%C3%A9", {ScriptedServer::send(ok)}},
    });
    IoThread thread;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    struct Case {
        const char* path;
        unsigned long maxRedirects;
        error_code open;
        std::vector<std::string> requestLines;   // as the server saw them
    };
    // "2" resolves against "/a/", and "../a/3" against "/a/". With a limit of 2, the third
    // redirect (308) is reported; with 3, the chain reaches /final. A Location with another scheme
    // stops after one request with operation_not_supported. A 3xx without Location and the unknown
    // 299 are reported as their status. Raw UTF-8 in a Location is percent-encoded before the next
    // request.
    const std::vector<Case> cases{
        {"/301", 0, httpStatus(301), {"GET /301 HTTP/1.1"}},
        {"/a/1", 2, httpStatus(308), {"GET /a/1 HTTP/1.1", "GET /a/2 HTTP/1.1", "GET /a/3 HTTP/1.1"}},
        {"/a/1", 3, {}, {"GET /a/1 HTTP/1.1", "GET /a/2 HTTP/1.1", "GET /a/3 HTTP/1.1", "GET /final HTTP/1.1"}},
        {"/file", 5, asio::error::operation_not_supported, {"GET /file HTTP/1.1"}},
        {"/nowhere", 5, httpStatus(302), {"GET /nowhere HTTP/1.1"}},
        {"/299", 5, httpStatus(299), {"GET /299 HTTP/1.1"}},
        {"/raw", 5, {}, {"GET /raw HTTP/1.1", "GET /caf%C3%A9 HTTP/1.1"}},
    };
    int seen = 0;
    for (const auto& c : cases) {
        auto stream = DownloadStream::make(thread.io, nullptr);
        stream->options().setOption(option::max_redirects, c.maxRedirects);
        const Download result = framory::test::download(thread, stream, base + c.path);
        EXPECT_EQ(result.open, c.open) << c.path << ": " << result.open.message();
        for (const auto& line : c.requestLines)
            EXPECT_EQ(requestLine(server.request(++seen)), line) << c.path;
        if (!c.open) {
            // The last request's target: between "GET " and " HTTP/1.1".
            const std::string& last = c.requestLines.back();
            // On success, original_url holds the URL fetched last. substr(4, size - 13) drops "GET
            // " (4 characters) and " HTTP/1.1" (9), for 13 in all.
            EXPECT_EQ(stream->options().getOption(option::original_url), base + last.substr(4, last.size() - 13));
        }
    }
    // A status with no known reason gives this message.
    EXPECT_EQ(httpStatus(299).message(), "<unknown-status>");

    // A POST answered by 303 goes on as a GET without body; by 307 as the
    // same POST.
    for (const char* path : {"/303", "/307"}) {
        auto stream = DownloadStream::make(thread.io, nullptr);
        stream->options().setOption(option::max_redirects, 1);
        stream->options().setOption(option::method, bhttp::verb::post);
        stream->options().setOption(option::content, std::string("k=v"));
        EXPECT_FALSE(framory::test::download(thread, stream, base + path).open) << path;
        EXPECT_EQ(requestLine(server.request(++seen)), std::string("POST ") + path + " HTTP/1.1");
        const std::string followed = server.request(++seen);
        if (std::string(path) == "/303") {
            EXPECT_EQ(followed.rfind("GET /final HTTP/1.1\r\n", 0) == 0 && followed.find("k=v") == std::string::npos &&
                          followed.find("Content-Length") == std::string::npos,
                      true)
                << followed;
        } else {
            EXPECT_EQ(followed.substr(followed.size() - 24), "Content-Length: 3\r\n\r\nk=v") << followed;
        }
    }

    // The hook sees the resolved location and may refuse it.
    auto hooked = DownloadStream::make(thread.io, nullptr);
    hooked->options().setOption(option::max_redirects, 5);
    std::vector<std::string> asked;
    // The hook receives absolute URLs for both ends. Returning false stops the redirect, so open
    // reports the 301 itself.
    hooked->onRedirect([&](const std::string& from, const std::string& to) {
        asked = {from, to};
        return false;
    });
    EXPECT_EQ(framory::test::download(thread, hooked, base + "/301").open, httpStatus(301));
    EXPECT_EQ(asked, (std::vector<std::string>{base + "/301", base + "/final"}));

    // Scheme in any case; other schemes are refused, posted.
    EXPECT_FALSE(framory::test::download(thread, DownloadStream::make(thread.io, nullptr),
                                         "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/final")
                     .open);
    auto ftp = DownloadStream::make(thread.io, nullptr);
    framory::test::Awaited<error_code> refused;
    bool returned = false;
    // returned is set only after asyncOpen returns, and the handler checks it, so the refusal must
    // be delivered later rather than from inside asyncOpen.
    thread.run([&] {
        ftp->asyncOpen("ftp://127.0.0.1/x", [&](const error_code& ec) {
            EXPECT_TRUE(returned);
            refused.set(ec);
        });
        returned = true;
    });
    EXPECT_EQ(refused.get(), error_code(asio::error::operation_not_supported));

    bool warned = false;
    // A redirect with no Location is logged on the stream's channel, naming the URL it came from.
    for (const auto& line : log.records())
        warned = warned || line.find("[http.download.stream] redirect to nowhere from " + base + "/nowhere") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(DownloadStream, FileUrlsReadInPiecesAndMissingFilesFail)
{
    framory::test::TempDir dir;
    // The file name contains a space and is put into the URL as it stands.
    const std::string path = dir.file("photo data.bin");
    std::string bytes(70000, '\0');
    // Multiplying by 7 makes each byte depend on its position, so pieces that were reordered or
    // repeated would not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << bytes;
    IoThread thread;

    const Download read = framory::test::download(thread, DownloadStream::make(thread.io, nullptr), "file://" + path);
    EXPECT_FALSE(read.open);
    const error_code more = bhttp::error::need_buffer, end = asio::error::eof;
    // Reads come in 32768-byte pieces. Each full piece ends with need_buffer and the last with
    // eof: 70000 = 2 × 32768 + 4464.
    EXPECT_EQ(read.pieces, (std::vector<Piece>{{more, 32768}, {more, 32768}, {end, 4464}}));
    EXPECT_EQ(read.body, bytes);

    const Download missing =
        framory::test::download(thread, DownloadStream::make(thread.io, nullptr), "file://" + dir.file("gone.bin"));
    // A missing file fails at open with the system error, not on the first read.
    EXPECT_EQ(missing.open, boost::system::errc::no_such_file_or_directory);

    // Nothing opened: a read ends at once.
    auto idle = DownloadStream::make(thread.io, nullptr);
    framory::test::Awaited<error_code> ended;
    char byte;
    // A read before any open completes with not_connected.
    idle->asyncReadSome(asio::buffer(&byte, 1), [&](const error_code& ec, std::size_t) { ended.set(ec); });
    EXPECT_EQ(ended.get(), error_code(asio::error::not_connected));
}
