// Real proxies between the connections and nginx (TLS) or a scripted plain
// server: squid and tinyproxy (plain requests and CONNECT tunnels, Basic
// credentials), dante (SOCKS4 and SOCKS5, a blocked port), microsocks
// (SOCKS5 with user name and password, the target named by host).

#include "proxy_support.h"
#include "support/proxy_peers.h"
#include "support/log_capture.h"

#include "orvane/base64.h"
#include "orvane/log2.h"

#include <gtest/gtest.h>

using namespace framory::test;
using boost::system::error_code;

namespace {

const ProxyCredentials credentials{"framory", "s3cret-Pw"};

// Plain requests through the proxy itself (types 0 and 1), TLS through a
// tunnel to nginx with the origin's name in SNI and the certificate check,
// 407 without credentials.
template <typename Proxy>
void checkHttpProxy(const char* name)
{
    NginxServer nginx(certificates(), "localhost");
    ScriptedServer origin({{"*", {ScriptedServer::send(okResponse)}}});
    Proxy proxy(credentials, nginx.port());
    IoThread thread;

    const Download direct = download(thread, orvane::http::DownloadStream::make(thread.io, nullptr),
                                     url("https", "localhost", nginx.port()));
    ASSERT_FALSE(direct.open) << direct.open.message();
    for (const int type : {0, 1}) {
        const ProxyOptions with{type, proxy.port(), credentials.user, credentials.password};
        const Download plain = fetch(thread, with, url("http", "127.0.0.1", origin.port(), "/plain"));
        EXPECT_FALSE(plain.open) << name << " type " << type << ": " << plain.open.message();
        EXPECT_EQ(plain.body, "ok") << name << " type " << type;

        const Download tunnelled = fetch(thread, with, url("https", "localhost", nginx.port()));
        EXPECT_FALSE(tunnelled.open) << name << " type " << type << ": " << tunnelled.open.message();
        EXPECT_EQ(tunnelled.body, direct.body) << name << " type " << type;

        const ProxyOptions without{type, proxy.port(), "", ""};
        EXPECT_EQ(fetch(thread, without, url("http", "127.0.0.1", origin.port(), "/plain")).open, httpCode(407))
            << name << " type " << type;
        EXPECT_EQ(fetch(thread, without, url("https", "localhost", nginx.port())).open, httpCode(407))
            << name << " type " << type;
    }
    // nginx saw the origin's name (never the proxy's) in every handshake.
    EXPECT_EQ(nginx.accessLog(3), "localhost 200\nlocalhost 200\nlocalhost 200\n") << name;
}

} // namespace

TEST(ProxyDaemons, Squid)
{
    checkHttpProxy<SquidProxy>("squid");
}

TEST(ProxyDaemons, TinyProxy)
{
    checkHttpProxy<TinyProxy>("tinyproxy");
}

TEST(ProxyDaemons, DanteSocks4AndSocks5)
{
    NginxServer nginx(certificates(), "localhost");
    ScriptedServer origin({{"*", {ScriptedServer::send(okResponse)}}});
    const int blocked = freeLoopbackPort();
    DanteServer dante(blocked);
    IoThread thread;
    for (const int type : {2, 3}) {
        const ProxyOptions with{type, dante.port(), "", ""};
        const Download plain = fetch(thread, with, url("http", "localhost", origin.port()));
        EXPECT_FALSE(plain.open) << "type " << type << ": " << plain.open.message();
        EXPECT_EQ(plain.body, "ok") << "type " << type;
        const Download tls = fetch(thread, with, url("https", "localhost", nginx.port()));
        EXPECT_FALSE(tls.open) << "type " << type << ": " << tls.open.message();
        EXPECT_EQ(tls.body, "served by nginx\n") << "type " << type;
    }
    // The rule refuses: SOCKS4 "rejected or failed", SOCKS5 "not allowed by
    // ruleset".
    EXPECT_EQ(fetch(thread, {2, dante.port(), "", ""}, url("http", "127.0.0.1", blocked)).open, socks4Code(91));
    EXPECT_EQ(fetch(thread, {3, dante.port(), "", ""}, url("http", "127.0.0.1", blocked)).open, socks5Code(2));
    EXPECT_EQ(nginx.accessLog(2), "localhost 200\nlocalhost 200\n");
}

TEST(ProxyDaemons, MicroSocksWithUserAndPassword)
{
    NginxServer nginx(certificates(), "localhost");
    MicroSocks socks(credentials);
    IoThread thread;
    // "localhost" goes to the proxy as a name (ATYP 3): the proxy resolves it.
    const Download tls = fetch(thread, {3, socks.port(), credentials.user, credentials.password},
                               url("https", "localhost", nginx.port()));
    EXPECT_FALSE(tls.open) << tls.open.message();
    EXPECT_EQ(tls.body, "served by nginx\n");
    EXPECT_EQ(fetch(thread, {3, socks.port(), credentials.user, "wrong"}, url("https", "localhost", nginx.port())).open,
              error_code(boost::system::errc::permission_denied, boost::system::generic_category()));
    EXPECT_EQ(nginx.accessLog(1), "localhost 200\n");
}
