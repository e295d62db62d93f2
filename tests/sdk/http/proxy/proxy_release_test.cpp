// A connection released or closed while its proxy exchange waits for the
// proxy's answer: the open ends once, with an error, and nothing of the
// released connection is touched (ASan watches).

#include "http/http_stream.h"
#include "proxy_support.h"
#include "support/proxy_peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace framory::test;
using namespace orvane::http::detail;
using boost::system::error_code;

namespace {

// Waits until the proxy has read something of the first connection.
bool proxyReached(const ScriptedProxy& proxy)
{
    const auto deadline = std::chrono::steady_clock::now() + ioDeadline;
    while (proxy.receivedBytes(1).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

template <typename Connection>
void openThenStop(IoThread& thread, int type, const ScriptedProxy::Step& firstRead, bool release)
{
    const std::string what = "type " + std::to_string(type) + (release ? ", released" : ", closed");
    ScriptedProxy proxy({firstRead, ScriptedProxy::stall()});
    auto connection = Connection::make(thread.io, proxyOptions({type, proxy.port(), "u", "p"}), nullptr);
    Awaited<error_code> opened;
    thread.run([&] { connection->asyncOpen("localhost", "8443", "/", [&](error_code ec) { opened.set(ec); }); });
    ASSERT_TRUE(proxyReached(proxy)) << what;
    thread.run([&] {
        if (release) {
            connection.reset();
        } else {
            error_code ignored;
            connection->close(ignored);
        }
    });
    const auto ec = opened.get();
    ASSERT_TRUE(ec) << what;
    EXPECT_TRUE(*ec) << what;
    // Nothing more arrives.
    thread.run([] {});
    EXPECT_EQ(opened.calls(), 1) << what;
}

} // namespace

TEST(ProxyRelease, ReleasedOrClosedWhileWaitingForTheProxy)
{
    IoThread thread;
    for (const bool release : {true, false}) {
        openThenStop<HttpSStream>(thread, 1, ScriptedProxy::head(), release);
        openThenStop<HttpStream>(thread, 2, ScriptedProxy::read(10), release);
        openThenStop<HttpStream>(thread, 3, ScriptedProxy::read(4), release);
    }
}
