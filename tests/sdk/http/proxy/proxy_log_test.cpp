// Trace records of proxied connections never hold the proxy password, in
// clear, as hex or inside its Basic token.

#include "proxy_support.h"
#include "support/proxy_peers.h"
#include "support/log_capture.h"

#include "orvane/log2.h"

#include <gtest/gtest.h>

using namespace framory::test;
using Step = ScriptedProxy::Step;

// Runs three proxied fetches with the same user and password, one through each exchange that
// carries credentials (a CONNECT tunnel, a plain request to the proxy, SOCKS5 sub-negotiation),
// then scans every captured record for the password in clear, as hex or inside its token.
TEST(ProxyLog, TraceRecordsHoldNoPasswordNorToken)
{
    NginxServer nginx(certificates(), "localhost");
    const std::string user = "framory", password = "s3cret-Pw";
    // Base64 of "framory:s3cret-Pw", and the password as a hex dump.
    const std::string token = "ZnMhiQ8lcAjbP5FnRBLvKQs=", passwordHex = "73 33 63 72 65 74 2d 50 77";
    const std::string ok = okResponse;

    AppLogCapture log;
    // Trace level on the "http" channel makes the exchanges log their requests; without it the
    // scan would pass on records that say nothing, which is why the two logged flags are checked
    // at the end.
    orvane::Log2::setChannelFilterLevel("http", orvane::severity::trace);
    {
        // The scope ends the IO thread and the three scripted proxies before the capture is read,
        // so every record of the exchanges is already in it.
        IoThread thread;
        ScriptedProxy tunnel({ScriptedProxy::head(), ScriptedProxy::text("HTTP/1.1 200 Connection established\r\n\r\n"),
                              ScriptedProxy::relay(nginx.port())});
        EXPECT_FALSE(fetch(thread, {1, tunnel.port(), user, password}, url("https", "localhost", nginx.port())).open);
        // The plain request to the proxy itself carries the token.
        ScriptedProxy plain({ScriptedProxy::head(), ScriptedProxy::text(ok)});
        EXPECT_FALSE(fetch(thread, {0, plain.port(), user, password}, "http://127.0.0.1/").open);
        // The token really travelled on connection 1, so its absence from the records below is not
        // just because nothing was sent.
        EXPECT_NE(plain.receivedBytes(1).find("Proxy-Authorization: Basic " + token), std::string::npos);
        // Method 2 is chosen, so the 19-byte sub-negotiation follows: a version byte, two length
        // bytes, 7 bytes of user and 9 of password.
        ScriptedProxy socks5({ScriptedProxy::read(4), ScriptedProxy::send("05 02"), ScriptedProxy::read(19),
                              ScriptedProxy::send("01 00"), ScriptedProxy::read(10),
                              ScriptedProxy::send("05 00 00 01 00 00 00 00 00 00"), ScriptedProxy::head(),
                              ScriptedProxy::text(ok)});
        EXPECT_FALSE(fetch(thread, {3, socks5.port(), user, password}, "http://127.0.0.1/").open);
    }
    const std::vector<std::string> records = log.records();
    bool tunnelLogged = false, socksLogged = false;
    for (const std::string& record : records) {
        EXPECT_EQ(record.find(password), std::string::npos) << record;
        EXPECT_EQ(record.find(token), std::string::npos) << record;
        EXPECT_EQ(record.find(passwordHex), std::string::npos) << record;
        tunnelLogged |= record.find("emitting connect request:") != std::string::npos;
        // ULEN and PLEN are the lengths of "framory" (7) and "s3cret-Pw" (9); the record may carry
        // the lengths but none of the bytes.
        socksLogged |= record.find("emitting user/password request: ULEN = 7, PLEN = 9") != std::string::npos;
    }
    EXPECT_TRUE(tunnelLogged);
    EXPECT_TRUE(socksLogged);
}
