// SOCKS4 over a target with several addresses: names from a private hosts
// file, bound over /etc/hosts inside a mount namespace of the test's own (the
// test program runs itself again there), so the machine's file is untouched.

#include "proxy_support.h"
#include "support/proxy_peers.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

using namespace framory::test;

namespace {

constexpr char insideVariable[] = "FRAMORY_PRIVATE_HOSTS";
const std::string privateHosts = "127.0.0.1 localhost\n"
                                 "127.0.0.21 two.test\n127.0.0.22 two.test\n"
                                 "::1 mixed.test\n127.0.0.23 mixed.test\n";

std::vector<std::string> namespaceCommand()
{
    if (::geteuid() == 0)
        return {"unshare", "--mount", "--propagation", "private"};
    return {"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"};
}

// The DSTIP of a SOCKS4 request in hex.
std::string addressOf(const std::string& requestHex)
{
    return requestHex.substr(12, 11);
}

} // namespace

TEST(Socks4Addresses, EachIPv4AddressInTurnOnOneConnection)
{
    if (!std::getenv(insideVariable)) {
        TempDir dir;
        const std::string hosts = dir.file("hosts");
        std::ofstream(hosts) << privateHosts;
        // A missing tool fails; only a kernel that refuses the namespace skips.
        ASSERT_EQ(runProcess({"sh", "-c", "command -v unshare"}).exitCode, 0) << "missing: unshare (util-linux)";
        std::vector<std::string> probe = namespaceCommand();
        probe.push_back("true");
        if (runProcess(probe).exitCode != 0)
            GTEST_SKIP() << "no private mount namespace here";
        std::vector<std::string> argv = namespaceCommand();
        argv.insert(argv.end(), {"sh", "-c", "mount --bind \"$1\" /etc/hosts && exec env " + std::string(insideVariable) +
                                                 "=1 \"$2\" --gtest_filter=Socks4Addresses.*",
                                 "sh", hosts, "/proc/self/exe"});
        // /proc/self/exe is read by the shell: this program, by its path.
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        argv.back() = self;
        const ProcessResult inside = runProcess(argv);
        EXPECT_EQ(inside.exitCode, 0) << inside.output << inside.errors;
        return;
    }

    IoThread thread;
    const auto request = ScriptedProxy::read(9);
    const auto refuse91 = ScriptedProxy::send("00 5b 00 00 00 00 00 00");
    const auto refuse92 = ScriptedProxy::send("00 5c 00 00 00 00 00 00");
    const auto grant = ScriptedProxy::send("00 5a 00 00 00 00 00 00");

    // The first refused: the second asked on the same connection.
    ScriptedProxy secondGranted({request, refuse91, request, grant, ScriptedProxy::head(), ScriptedProxy::text(okResponse)});
    const Download granted = fetch(thread, {2, secondGranted.port(), "", ""}, "http://two.test/");
    EXPECT_FALSE(granted.open) << granted.open.message();
    EXPECT_EQ(granted.body, "ok");
    const std::string both = secondGranted.received(1).substr(0, 2 * 9 * 3);
    const std::string first = addressOf(both), second = addressOf(both.substr(9 * 3));
    EXPECT_NE(first, second);
    for (const std::string& address : {first, second})
        EXPECT_TRUE(address == "7f 00 00 15" || address == "7f 00 00 16") << address;

    // Every address refused: the last refusal's code.
    ScriptedProxy allRefused({request, refuse91, request, refuse92});
    EXPECT_EQ(fetch(thread, {2, allRefused.port(), "", ""}, "http://two.test/").open, socks4Code(92));

    // The IPv6 address is passed over.
    ScriptedProxy mixed({request, grant, ScriptedProxy::head(), ScriptedProxy::text(okResponse)});
    EXPECT_FALSE(fetch(thread, {2, mixed.port(), "", ""}, "http://mixed.test/").open);
    EXPECT_EQ(mixed.received(1).substr(0, 9 * 3 - 1), "04 01 00 50 7f 00 00 17 00");
}
