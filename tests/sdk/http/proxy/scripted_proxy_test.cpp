// The proxy exchanges byte for byte against scripted proxies: what goes on
// the wire, and every kind of answer (refusals, malformed replies, proxies
// that hang up early).

#include "proxy_support.h"
#include "support/proxy_peers.h"

#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>

using namespace framory::test;
using boost::system::error_code;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using Step = ScriptedProxy::Step;

namespace {

// One scripted exchange: the steps the proxy plays in order, the code the open must end with, and
// a prefix of what the proxy read on its first connection.
struct Case {
    const char* name;
    std::string url;
    int type;
    std::string user;
    std::string password;
    std::vector<Step> steps;
    // An empty code means the open must succeed and the body must match; any other code is
    // compared as is.
    error_code expected;
    // What the proxy read first, in hex ("05 02 00 02 …") or as text; a
    // prefix of all it read.
    std::string sent;
    // True for the HTTP tunnel cases, whose request is text; false for the SOCKS cases, compared
    // as hex.
    bool sentAsText = false;
};

// What the SOCKS cases expect for a reply of the wrong version, an unknown reply code or a method
// that was never offered.
const error_code noProtocolOption = asio::error::no_protocol_option;
// Expected only when the SOCKS5 proxy refuses the user and password.
const error_code accessDenied = boost::system::errc::make_error_code(boost::system::errc::permission_denied);

// The download through a scripted proxy; a granted one must reach the
// origin's body.
Download run(IoThread& thread, const Case& c, const std::string& body = "ok")
{
    // A proxy per case gives each case a fresh port and its own record of connection 1.
    ScriptedProxy proxy(c.steps);
    const Download result = fetch(thread, {c.type, proxy.port(), c.user, c.password}, c.url);
    EXPECT_EQ(result.open, c.expected) << c.name << ": " << result.open.message();
    // The body is compared only on success; a failed open leaves none.
    if (!c.expected)
        EXPECT_EQ(result.body, body) << c.name;
    const std::string sent = c.sentAsText ? proxy.receivedBytes(1) : proxy.received(1);
    // Only the first c.sent.size() characters are compared, so an empty prefix checks nothing and
    // "CONNECT" checks only the start of the request line.
    EXPECT_EQ(sent.substr(0, c.sent.size()), c.sent) << c.name;
    return result;
}

// The origin's part after a granted connect: read the request, answer it.
std::vector<Step> thenOrigin(std::vector<Step> steps)
{
    // After a granted SOCKS connect the same connection carries the plain HTTP request, so the
    // proxy reads its head and answers with okResponse.
    steps.push_back(ScriptedProxy::head());
    steps.push_back(ScriptedProxy::text(okResponse));
    return steps;
}

std::string connectHead(const std::string& authority, const std::string& extra = "")
{
    // Fields and the closing blank line must match byte for byte, since run compares the received
    // text as a prefix; extra lands just before the blank line, as the Proxy-Authorization line
    // does.
    return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\nProxy-Connection: keep-alive\r\n" + extra +
           "\r\n";
}

Step answer(const std::string& head)
{
    return ScriptedProxy::text(head);
}

} // namespace

TEST(ScriptedProxy, ConnectTunnelRequestsAndAnswers)
{
    NginxServer nginx(certificates(), "localhost");
    IoThread thread;
    const std::string origin = url("https", "localhost", nginx.port());
    const std::string authority = "localhost:" + std::to_string(nginx.port());
    const auto head = ScriptedProxy::head();
    const auto close = ScriptedProxy::close();
    // "Basic " + Base64("ann:pw").
    const std::string annToken = "Proxy-Authorization: Basic YW5uOnB3\r\n";
    // The 4100 x's alone put the head over 4096 bytes, which the "answer over 4096 bytes" case
    // expects to end with buffer_overflow.
    const std::string huge = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(4100, 'x') + "\r\n\r\n";
    // Only the first two cases get a 200 and a relay; other statuses end with httpCode of their
    // own number, except 204 and 299, which end with httpCode(417). A close before or inside the
    // answer ends with the parser's end_of_stream or partial_message.
    const Case cases[] = {
        // Reason phrase and extra fields are only logged; the tunnel carries
        // the TLS session to nginx.
        {"200 with fields, credentials", origin, 1, "ann", "pw",
         {head, answer("HTTP/1.1 200 Connection established\r\nVia: 1.1 test\r\nX-Extra: 1\r\n\r\n"),
          ScriptedProxy::relay(nginx.port())},
         {}, connectHead(authority, annToken), true},
        {"type 0 tunnels TLS too; a password without user sends nothing", origin, 0, "", "pw",
         {head, answer("HTTP/1.0 200 OK\r\n\r\n"), ScriptedProxy::relay(nginx.port())}, {}, connectHead(authority), true},
        {"port from the service name", "https://localhost/", 1, "", "",
         {head, answer("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n")}, httpCode(407),
         connectHead("localhost:443"), true},
        // Not resolved here: only the proxy knows the name.
        {"name only the proxy resolves", "https://only-the-proxy.invalid:8443/", 1, "", "",
         {head, answer("HTTP/1.1 302 Found\r\nLocation: /\r\n\r\n")}, httpCode(302),
         connectHead("only-the-proxy.invalid:8443"), true},
        {"IPv6 literal in brackets", "https://[::1]:8443/", 1, "", "", {head, answer("HTTP/1.1 460 Odd\r\n\r\n")},
         httpCode(460), connectHead("[::1]:8443"), true},
        {"204", origin, 1, "", "", {head, answer("HTTP/1.1 204 No Content\r\n\r\n")}, httpCode(417), "CONNECT", true},
        {"299", origin, 1, "", "", {head, answer("HTTP/1.1 299 Odd\r\n\r\n")}, httpCode(417), "CONNECT", true},
        {"407", origin, 1, "", "",
         {head, answer("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=x\r\n"
                       "Content-Length: 5\r\n\r\ndenied")},
         httpCode(407), "CONNECT", true},
        {"answer over 4096 bytes", origin, 1, "", "", {head, answer(huge)}, bhttp::error::buffer_overflow, "CONNECT", true},
        {"closed before answering", origin, 1, "", "", {head, close}, bhttp::error::end_of_stream, "CONNECT", true},
        {"closed inside the answer", origin, 1, "", "", {head, answer("HTTP/1.1 200 OK\r\nVia: x"), close},
         bhttp::error::partial_message, "CONNECT", true},
    };
    // Every case is given nginx's body, which only the two granted tunnels reach.
    for (const Case& c : cases)
        run(thread, c, "served by nginx\n");
    // Both tunnels reached nginx, with the origin's name in SNI.
    EXPECT_EQ(nginx.accessLog(2), "localhost 200\nlocalhost 200\n");
}

TEST(ScriptedProxy, Socks4RequestsAndReplies)
{
    IoThread thread;
    // Nine bytes without a user plus one per user byte: user "ab" makes 11.
    const auto request = ScriptedProxy::read(11);   // user "ab"
    const auto close = ScriptedProxy::close();
    // The 11-byte request every "ab" case expects for the URL's IPv4 target.
    const std::string to10123 = "04 01 01 bb 0a 01 02 03 61 62 00";
    // Reply code 90 grants; 91, 92 and 93 end with socks4Code of the same number; a zero code or a
    // wrong version byte ends with noProtocolOption, and a reply cut before 8 bytes with
    // socks4Code(91).
    const Case cases[] = {
        {"granted, user ab", "http://10.1.2.3:443/", 2, "ab", "",
         thenOrigin({request, ScriptedProxy::send("00 5a ff ff 01 02 03 04")}), {}, to10123},
        {"granted, no user: 9 bytes", "http://127.0.0.1/", 2, "", "",
         thenOrigin({ScriptedProxy::read(9), ScriptedProxy::send("00 5a 00 00 00 00 00 00")}), {},
         "04 01 00 50 7f 00 00 01 00"},
        {"91", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("00 5b 00 00 00 00 00 00")},
         socks4Code(91), to10123},
        {"92", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("00 5c 00 00 00 00 00 00")},
         socks4Code(92), to10123},
        {"93", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("00 5d 00 00 00 00 00 00")},
         socks4Code(93), to10123},
        // Only 90 grants.
        {"CD 0", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("00 00 00 00 00 00 00 00")},
         noProtocolOption, to10123},
        {"VN 4", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("04 5a 00 00 00 00 00 00")},
         noProtocolOption, to10123},
        // A cut reply is the proxy's general failure, never the end of a body.
        {"closed before 8 bytes", "http://10.1.2.3:443/", 2, "ab", "", {request, ScriptedProxy::send("00 5a 00"), close},
         socks4Code(91), to10123},
        // No IPv4 address to name: nothing is asked.
        {"IPv6 target", "http://[::1]:80/", 2, "ab", "", {request}, asio::error::address_family_not_supported, ""},
    };
    for (const Case& c : cases)
        run(thread, c);
}

TEST(ScriptedProxy, Socks5RequestsAndReplies)
{
    IoThread thread;
    // The greeting is 4 bytes even with no user, the same as hello, so both methods are offered
    // whatever the credentials.
    const auto greeting = ScriptedProxy::read(4);
    const auto close = ScriptedProxy::close();
    const auto noAuth = ScriptedProxy::send("05 00");
    // Ten bytes: four fixed, four of address and two of port.
    const auto connectIpv4 = ScriptedProxy::read(10);
    // Its bound address and port are zeros, and the open still succeeds.
    const auto granted = ScriptedProxy::send("05 00 00 01 00 00 00 00 00 00");
    const std::string hello = "05 02 00 02";
    const std::string to192 = "05 01 00 01 c0 00 02 07 01 bb";
    // 255 is the longest name whose length fits in one byte; the next test shows 256 ends before
    // any connection.
    const std::string name255(255, 'a');
    std::string name255Hex;
    // Built in received()'s format, a space and two hex digits per byte, to follow the length byte
    // of the expected request.
    for (int i = 0; i < 255; ++i)
        name255Hex += " 61";
    // Reply codes 2, 4 and 5 end with socks5Code of that number, code 9 with noProtocolOption,
    // address type 2 with operation_not_supported, and a cut reply with socks5Code(1). With an
    // empty user, method 2 still sends the 3-byte sub-negotiation with both lengths zero. A bound
    // name or IPv6 address in the reply is read over, and the open succeeds.
    const Case cases[] = {
        // Method 0: no sub-negotiation even with a user.
        {"method 0 with a user", "https://192.0.2.7/", 3, "ann", "pw",
         {greeting, noAuth, connectIpv4, ScriptedProxy::send("05 05")}, socks5Code(5), hello + " " + to192},
        {"method 2, empty user", "http://127.0.0.1:80/", 3, "", "",
         thenOrigin({greeting, ScriptedProxy::send("05 02"), ScriptedProxy::read(3), ScriptedProxy::send("01 00"),
                     connectIpv4, granted}),
         {}, hello + " 01 00 00 05 01 00 01 7f 00 00 01 00 50"},
        {"method 2, refused", "http://127.0.0.1:80/", 3, "ann", "pw",
         {greeting, ScriptedProxy::send("05 02"), ScriptedProxy::read(8), ScriptedProxy::send("01 01")}, accessDenied,
         hello + " 01 03 61 6e 6e 02 70 77"},
        // Method 1 was never offered; 255 is none acceptable.
        {"method 1", "http://127.0.0.1/", 3, "", "", {greeting, ScriptedProxy::send("05 01")}, noProtocolOption, hello},
        {"method 255", "http://127.0.0.1/", 3, "", "", {greeting, ScriptedProxy::send("05 ff")}, noProtocolOption, hello},
        {"IPv6 literal", "http://[::1]:443/", 3, "", "",
         {greeting, noAuth, ScriptedProxy::read(22), ScriptedProxy::send("05 02")}, socks5Code(2),
         hello + " 05 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 bb"},
        {"255-byte name", "http://" + name255 + "/", 3, "", "",
         {greeting, noAuth, ScriptedProxy::read(7 + 255), ScriptedProxy::send("05 04")}, socks5Code(4),
         hello + " 05 01 00 03 ff" + name255Hex + " 00 50"},
        {"bound name empty", "http://localhost/", 3, "", "",
         thenOrigin({greeting, noAuth, ScriptedProxy::read(7 + 9), ScriptedProxy::send("05 00 00 03 00 00 50")}), {},
         hello + " 05 01 00 03 09 6c 6f 63 61 6c 68 6f 73 74 00 50"},
        {"bound IPv6", "http://127.0.0.1/", 3, "", "",
         thenOrigin({greeting, noAuth, connectIpv4,
                     ScriptedProxy::send("05 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 50")}),
         {}, hello},
        {"REP 9", "http://127.0.0.1/", 3, "", "", {greeting, noAuth, connectIpv4, ScriptedProxy::send("05 09")},
         noProtocolOption, hello},
        {"VER 4", "http://127.0.0.1/", 3, "", "", {greeting, noAuth, connectIpv4, ScriptedProxy::send("04 00")},
         noProtocolOption, hello},
        {"ATYP 2", "http://127.0.0.1/", 3, "", "", {greeting, noAuth, connectIpv4, ScriptedProxy::send("05 00 00 02")},
         asio::error::operation_not_supported, hello},
        // A cut reply is the proxy's general failure, never the end of a body.
        {"closed inside the reply", "http://127.0.0.1/", 3, "", "",
         {greeting, noAuth, connectIpv4, ScriptedProxy::send("05 00 00 01 7f"), close}, socks5Code(1), hello},
        {"closed after the greeting", "http://127.0.0.1/", 3, "", "", {greeting, close}, socks5Code(1), hello},
    };
    for (const Case& c : cases)
        run(thread, c);
}

// A host, user or password over 255 bytes can't be encoded in one length byte, so the open ends
// with noProtocolOption.
TEST(ScriptedProxy, Socks5FieldsOver255BytesEndBeforeAnyConnection)
{
    IoThread thread;
    // Nothing listens there: a connect attempt would be refused.
    const int nowhere = freeLoopbackPort();
    const std::string long256(256, 'a');
    for (const auto& [host, user, password] :
         {std::tuple{long256, std::string(), std::string()}, std::tuple{std::string("localhost"), long256, std::string()},
          std::tuple{std::string("localhost"), std::string("u"), long256}}) {
        EXPECT_EQ(fetch(thread, {3, nowhere, user, password}, "http://" + host + "/").open, noProtocolOption);
    }
}

// A name only the proxy knows: the tunnel and SOCKS5 pass it on unresolved,
// and the certificate check and SNI use it, never the proxy's address (the
// certificate holds only DNS:other.test).
TEST(ScriptedProxy, OriginNameOnlyTheProxyKnowsIsCheckedInTls)
{
    // The certificate names only other.test, so the check passes only if it uses the URL's host.
    NginxServer nginx(certificates(), "other");
    IoThread thread;
    const std::string origin = url("https", "other.test", nginx.port());
    ScriptedProxy tunnel({ScriptedProxy::head(), answer("HTTP/1.1 200 Connection established\r\n\r\n"),
                          ScriptedProxy::relay(nginx.port())});
    const Download tunnelled = fetch(thread, {1, tunnel.port(), "", ""}, origin);
    EXPECT_FALSE(tunnelled.open) << tunnelled.open.message();
    EXPECT_EQ(tunnelled.body, "served by nginx\n");

    // 7 + 10: the fixed fields plus "other.test", sent as a name for the proxy to resolve.
    ScriptedProxy socks5({ScriptedProxy::read(4), ScriptedProxy::send("05 00"), ScriptedProxy::read(7 + 10),
                          ScriptedProxy::send("05 00 00 01 00 00 00 00 00 00"), ScriptedProxy::relay(nginx.port())});
    const Download viaSocks = fetch(thread, {3, socks5.port(), "", ""}, origin);
    EXPECT_FALSE(viaSocks.open) << viaSocks.open.message();
    EXPECT_EQ(viaSocks.body, "served by nginx\n");
    // Both accesses are logged under other.test, so each TLS session sent the origin's name.
    EXPECT_EQ(nginx.accessLog(2), "other.test 200\nother.test 200\n");
}
