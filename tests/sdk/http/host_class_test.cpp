// classifyHost: what a host reaches, in every form the resolver reads.
#include "orvane/http/host_class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvane::http::HostClass;

// One input for classifyHost and the class it is expected to give; host is a raw C string so that
// the empty host can be listed too.
struct HostCase {
    const char* host;
    HostClass expected;
};

// gtest calls this to show a failing parameter, and the quotes make hosts such as "", "." and "a
// b" readable in the output.
void PrintTo(const HostCase& c, std::ostream* out)
{
    *out << '"' << c.host << '"';
}

// The fixture has no state of its own: each HostCase listed below runs as a separate test.
class HostClassification : public testing::TestWithParam<HostCase> {};

TEST_P(HostClassification, ReadsHostsAsTheResolverDoes)
{
    // Each case is an independent call, so the expected class depends only on the text of the
    // host.
    EXPECT_EQ(orvane::http::classifyHost(GetParam().host), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostClassification,
    testing::Values(
        // Names.
        HostCase{"i.svc.test", HostClass::name}, HostCase{"cdn-1.example.com.", HostClass::name},
        HostCase{"1e100.net", HostClass::name}, HostCase{"0x7f.example", HostClass::name},
        HostCase{"localhost", HostClass::loopback}, HostCase{"LOCALHOST.", HostClass::loopback},
        HostCase{"a.localhost", HostClass::loopback}, HostCase{"localhost.example", HostClass::name},
        // IPv4, dotted and in the other forms of inet_aton.
        HostCase{"127.0.0.1", HostClass::loopback}, HostCase{"127.255.1.2", HostClass::loopback},
        HostCase{"2130706433", HostClass::loopback}, HostCase{"0x7f000001", HostClass::loopback},
        HostCase{"017700000001", HostClass::loopback}, HostCase{"0177.0.0.1", HostClass::loopback},
        HostCase{"127.1", HostClass::loopback}, HostCase{"127.0.1", HostClass::loopback},
        HostCase{"0x7F.0.0.0x1", HostClass::loopback}, HostCase{"127.0.0.1.", HostClass::loopback},
        HostCase{"169.254.169.254", HostClass::linkLocal}, HostCase{"2852039166", HostClass::linkLocal},
        HostCase{"0251.0376.0251.0376", HostClass::linkLocal}, HostCase{"169.254.43518", HostClass::linkLocal},
        HostCase{"10.11.12.13", HostClass::privateNetwork}, HostCase{"172.16.0.1", HostClass::privateNetwork},
        HostCase{"172.31.255.255", HostClass::privateNetwork}, HostCase{"172.32.0.1", HostClass::publicAddress},
        HostCase{"192.168.1.1", HostClass::privateNetwork}, HostCase{"100.100.100.200", HostClass::privateNetwork},
        HostCase{"0.0.0.0", HostClass::unspecified}, HostCase{"0", HostClass::unspecified},
        HostCase{"0.1.2.3", HostClass::unspecified}, HostCase{"8.8.8.8", HostClass::publicAddress},
        HostCase{"192.0.2.1", HostClass::publicAddress},
        // Plainly numeric names that are no address: a lookup could make them anything.
        HostCase{"1.2.3.4.5", HostClass::malformed}, HostCase{"256.0.0.1", HostClass::malformed},
        HostCase{"127.0.0.256", HostClass::malformed}, HostCase{"4294967296", HostClass::malformed},
        HostCase{"08.0.0.1", HostClass::malformed}, HostCase{"0x", HostClass::malformed},
        HostCase{"example.123", HostClass::malformed}, HostCase{"127.0.0.1..", HostClass::malformed},
        // IPv6, with and without brackets and zone, and the IPv4 inside.
        HostCase{"::1", HostClass::loopback}, HostCase{"[::1]", HostClass::loopback},
        HostCase{"[0:0:0:0:0:0:0:1]", HostClass::loopback}, HostCase{"::", HostClass::unspecified},
        HostCase{"fe80::1%25eth0", HostClass::linkLocal}, HostCase{"[FEBF::1]", HostClass::linkLocal},
        HostCase{"fd00::1", HostClass::privateNetwork}, HostCase{"fc12::1", HostClass::privateNetwork},
        HostCase{"fec0::1", HostClass::privateNetwork}, HostCase{"2001:db8::1", HostClass::publicAddress},
        HostCase{"::ffff:127.0.0.1", HostClass::loopback}, HostCase{"[::ffff:7f00:1]", HostClass::loopback},
        HostCase{"::ffff:169.254.169.254", HostClass::linkLocal}, HostCase{"::ffff:10.1.2.3", HostClass::privateNetwork},
        HostCase{"::127.0.0.1", HostClass::loopback}, HostCase{"64:ff9b::a9fe:a9fe", HostClass::linkLocal},
        HostCase{"::ffff:8.8.8.8", HostClass::publicAddress}, HostCase{"[::1", HostClass::malformed},
        HostCase{"1::2::3", HostClass::malformed},
        // Neither.
        HostCase{"", HostClass::malformed}, HostCase{".", HostClass::malformed},
        HostCase{"%31%32%37.0.0.1", HostClass::malformed}, HostCase{"a b", HostClass::malformed},
        HostCase{"[v1.x]", HostClass::malformed}));

} // namespace
