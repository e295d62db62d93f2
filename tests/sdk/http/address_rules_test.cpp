// The address rules of the channels and of the photo service's answers, and
// the redirect policy of a transfer without one.
#include "orvane/http/address_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvane::http;

// One URL with the answer each rule must give it: two channel rules, then the service-answer rule
// with loopback refused and with it allowed.
struct RuleCase {
    const char* url;
    bool httpsOnly;
    bool httpsOrLoopback;
    bool answer;               // the service far away
    bool answerLoopbackToo;    // the service or its proxy on loopback
};

// Makes gtest name each parameterised case by its URL rather than by raw struct bytes, so a
// failing row is readable.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.url;
}

class AddressRules : public testing::TestWithParam<RuleCase> {};

TEST_P(AddressRules, TakeOnlyTheirAddresses)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(httpsOnly(c.url), c.httpsOnly);
    EXPECT_EQ(httpsOrLoopback(c.url), c.httpsOrLoopback);
    EXPECT_EQ(answerAddress(c.url, false), c.answer);
    EXPECT_EQ(answerAddress(c.url, true), c.answerLoopbackToo);
    // A redirect policy made of a rule answers for the target alone.
    EXPECT_EQ(redirectsPassing(httpsOrLoopback)("https://elsewhere.test/", c.url), c.httpsOrLoopback);
}

// https to a public host passes everything, and an upper-case scheme counts the same. Plain http
// fails unless the host is loopback. https to private, link-local, unspecified or IPv4-mapped
// addresses passes the channel rules but neither answer rule. Anything unparsable, without a
// scheme, without a host, with an out-of-range octet or with another scheme fails all four.
INSTANTIATE_TEST_SUITE_P(
    Urls, AddressRules,
    testing::Values(
        RuleCase{"https://i.svc.test/media/1.jpg", true, true, true, true},
        RuleCase{"HTTPS://8.8.8.8/a", true, true, true, true},
        RuleCase{"http://i.svc.test/media/1.jpg", false, false, false, false},
        RuleCase{"http://127.0.0.1:8080/appcast.xml", false, true, false, true},
        RuleCase{"https://localhost/x", true, true, false, true},
        RuleCase{"http://[::1]:81/", false, true, false, true},
        RuleCase{"http://2130706433/", false, true, false, true},
        RuleCase{"https://169.254.169.254/latest/meta-data/", true, true, false, false},
        RuleCase{"http://169.254.169.254/latest/meta-data/", false, false, false, false},
        RuleCase{"https://10.11.12.13/a.jpg", true, true, false, false},
        RuleCase{"https://[fe80::1]/", true, true, false, false},
        // Zones are no part of a URL's host: not even parsed.
        RuleCase{"https://[fe80::1%25eth0]/", false, false, false, false},
        RuleCase{"https://[::ffff:192.168.0.1]/", true, true, false, false},
        RuleCase{"https://0.0.0.0/", true, true, false, false},
        RuleCase{"https://256.1.1.1/", false, false, false, false},
        RuleCase{"http://192.0.2.1/", false, false, false, false},
        RuleCase{"file:///etc/passwd", false, false, false, false},
        RuleCase{"gopher://127.0.0.1:70/", false, false, false, false},
        RuleCase{"data:image/jpeg;base64,AAAA", false, false, false, false},
        RuleCase{"//i.svc.test/a.jpg", false, false, false, false},
        RuleCase{"https:///nohost", false, false, false, false},
        RuleCase{"not a url", false, false, false, false}));

// keepsHttps refuses only a step from https to another scheme, with schemes compared in any case;
// from http it allows any target, including a move up to https.
TEST(RedirectPolicy, WithoutOneARedirectNeverLeavesHttps)
{
    EXPECT_TRUE(keepsHttps("https://a.test/", "https://b.test/x"));
    EXPECT_TRUE(keepsHttps("https://a.test/", "HTTPS://127.0.0.1:4/x"));
    EXPECT_FALSE(keepsHttps("https://a.test/", "http://a.test/x"));
    EXPECT_FALSE(keepsHttps("https://a.test/", "http://127.0.0.1:4/"));
    EXPECT_FALSE(keepsHttps("HTTPS://a.test/", "ftp://a.test/"));
    EXPECT_TRUE(keepsHttps("http://a.test/", "http://b.test/"));
    EXPECT_TRUE(keepsHttps("http://a.test/", "https://b.test/"));
}

} // namespace
