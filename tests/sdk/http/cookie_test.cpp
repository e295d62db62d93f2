/*
 * Tests turning Set-Cookie header text into a cookie for a given request host, path and secure
 * flag, then the cookie object's own buffer, reversed domain and clock. parseFrom wraps parse and
 * returns the accepted flag with the cookie, and summary flattens the checked fields into one
 * string so each table row compares in one step. Expiry checks use either the real clock through
 * now, to bracket Max-Age results, or a fixed static time handed to the cookie's clock
 * constructor.
 */
#include "orvane/http/cookie.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvane::http;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

// Whole-second UTC time, used as the lower and upper bounds around a parse.
ptime now()
{
    return boost::posix_time::second_clock::universal_time();
}

struct Parsed {
    bool accepted;
    cookie c;
};

// parse fills the cookie it is given and returns whether the header was accepted. The defaults
// give a host with three labels and a request path whose directory is "/x".
Parsed parseFrom(const std::string& header, const std::string& host = "news.site.tld",
                 const std::string& path = "/x/y", bool secure = false)
{
    Parsed p{false, cookie()};
    p.accepted = parse(p.c, header, host, path, secure);
    return p;
}

// The parts of a cookie a test looks at: "name=value domain path flags".
std::string summary(const cookie& c)
{
    // H is host-only, S secure, P persistent and O http-only; a dash means the flag is clear.
    std::string flags;
    flags += c.host_only() ? 'H' : '-';
    flags += c.secure() ? 'S' : '-';
    flags += c.persistent() ? 'P' : '-';
    flags += c.http_only() ? 'O' : '-';
    return std::string(c.name()) + "=" + std::string(c.value()) + " " + std::string(c.domain()) + " " +
           std::string(c.path()) + " " + flags;
}

} // namespace

TEST(CookieParse, Table)
{
    struct Case {
        std::string header;
        bool secure;
        std::string expected;   // summary, or "refused"
    };
    // Rows show these rules. Quotes around a value are stripped, but a lone quote is kept. Spaces
    // around name and value are trimmed, while inner ones stay. An empty value is accepted, but an
    // empty name, a missing "=" or an empty header is refused. "__Host-" needs "Path=/" and the
    // name is stored without the prefix. Secure is refused on a non-secure request. An unparsable
    // Max-Age is ignored. A Domain attribute drops its leading dot and clears host-only.
    const Case cases[] = {
        // Changed: the default path is the directory of the request path (/x/y gives /x).
        {"a=b", true, "a=b news.site.tld /x HS--"},
        {"a=b;", true, "a=b news.site.tld /x HS--"},
        {"a=b; Path=/", true, "a=b news.site.tld / H---"},
        {"a=b; ", true, "a=b news.site.tld /x H---"},
        {"a=\"b\"", false, "a=b news.site.tld /x H---"},
        {"a=\"", false, "a=\" news.site.tld /x H---"},
        {" a = b c ; HttpOnly", false, "a=b c news.site.tld /x H--O"},
        {"a=", false, "a= news.site.tld /x H---"},
        {"=b", false, "refused"},
        {"ab", false, "refused"},
        {"", false, "refused"},
        {"__Host-id=1", false, "refused"},
        {"__Host-id=1; Path=/", false, "id=1 news.site.tld / H---"},
        {"a=b; Max-Age=abc", false, "a=b news.site.tld /x H---"},
        {"a=b; Secure", false, "refused"},
        {"a=b; Secure", true, "a=b news.site.tld /x HS--"},
        // Changed: a Path that does not start with "/" takes the default.
        {"a=b; Path=docs", false, "a=b news.site.tld /x H---"},
        {"a=b; Path=/Docs/", false, "a=b news.site.tld /Docs/ H---"},
        // Changed: domains are lower-cased, so this one is stored as site.tld.
        {"a=b; Domain=.Site.tld", false, "a=b site.tld /x ----"},
        {"a=b; Domain=site.tld", false, "a=b site.tld /x ----"},
        {"a=b; Domain=NEWS.site.tld", false, "a=b news.site.tld /x ----"},
        // Changed: an empty Domain is ignored (host-only) instead of an unfindable "".
        {"a=b; Domain=.", false, "a=b news.site.tld /x H---"},
    };
    for (const auto& c : cases) {
        // The host is given in mixed case, and every stored domain comes out in lower case.
        const Parsed p = parseFrom(c.header, "News.Site.tld", "/x/y", c.secure);
        EXPECT_EQ(p.accepted ? summary(p.c) : "refused", c.expected) << c.header;
    }
}

// A Domain must equal the host or a parent at a label boundary, and must not be a public suffix.
// IP addresses and "localhost" are accepted only as themselves and stay host-only, and a suffix
// named as its own host also stays host-only.
TEST(CookieParse, DomainMustDomainMatchAndNotBeAPublicSuffix)
{
    struct Case {
        std::string host, domain;
        std::string expected;   // the stored domain with H for host-only, or "refused"
    };
    const Case cases[] = {
        {"news.site.tld", "site.tld", "site.tld"},
        {"news.site.tld", "badsite.tld", "refused"},
        {"news.site.tld", "ite.tld", "refused"},     // no label boundary
        {"news.site.tld", "tld", "refused"},         // a public suffix
        {"evilsite.tld", "site.tld", "refused"},
        {"a.example.co.uk", "co.uk", "refused"},
        {"a.example.co.uk", "example.co.uk", "example.co.uk"},
        {"127.0.0.1", "0.0.1", "refused"},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1 H"},
        {"::1", "::1", "::1 H"},
        {"localhost", "localhost", "localhost H"},
        {"co.uk", "co.uk", "co.uk H"},                // the suffix itself may only set host-only
    };
    for (const auto& c : cases) {
        const Parsed p = parseFrom("a=b; Domain=" + c.domain, c.host);
        const std::string got =
            p.accepted ? std::string(p.c.domain()) + (p.c.host_only() ? " H" : "") : "refused";
        EXPECT_EQ(got, c.expected) << c.host << " / " << c.domain;
    }
}

TEST(CookieParse, Expiry)
{
    // Max-Age=0 makes the cookie persistent and already expired.
    const Parsed zero = parseFrom("a=b; Max-Age=0");
    EXPECT_TRUE(zero.c.persistent());
    EXPECT_TRUE(zero.c.expired());
    EXPECT_TRUE(parseFrom("a=b; Expires=Thu, 01 Jan 1970 00:00:01 GMT").c.expired());

    // Max-Age wins over Expires in either order, giving an expiry 60 seconds after the parse,
    // bracketed by now() before and after.
    for (const std::string header : {"a=b; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:01 GMT",
                                     "a=b; Expires=Thu, 01 Jan 1970 00:00:01 GMT; Max-Age=60"}) {
        const ptime before = now();
        const Parsed p = parseFrom(header);
        EXPECT_FALSE(p.c.expired()) << header;
        EXPECT_GE(p.c.expires(), before + boost::posix_time::seconds(60)) << header;
        EXPECT_LE(p.c.expires(), now() + boost::posix_time::seconds(60)) << header;
    }

    // RFC 6265 5.1.1 dates.
    const std::pair<std::string, std::string> dates[] = {
        {"Wed, 21 Oct 2037 07:28:00 GMT", "2037-10-21 07:28:00"},
        {"Thu, 01-Jan-1970 00:00:01 GMT", "1970-01-01 00:00:01"},
        {"Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06 08:49:37"},
        {"Sun Nov  6 08:49:37 1994", "1994-11-06 08:49:37"},
        {"6 nov 2040 8:9:7", "2040-11-06 08:09:07"},
        {"01 Jan 30 00:00:00 GMT", "2030-01-01 00:00:00"},
    };
    // Several date layouts parse, including single-digit times and two-digit years: 94 becomes
    // 1994 and 30 becomes 2030.
    for (const auto& [date, expected] : dates) {
        const Parsed p = parseFrom("a=b; Expires=" + date);
        EXPECT_TRUE(p.c.persistent()) << date;
        EXPECT_EQ(p.c.expires(), time_from_string(expected)) << date;
    }
    // An impossible day, a missing day of month, year 1600, hour 24 or free text leaves Expires
    // ignored, so the cookie stays non-persistent.
    for (const std::string bad : {"31 Feb 2030 00:00:00", "Jan 2030 00:00:00", "1 Jan 1600 00:00:00",
                                  "1 Jan 2030 24:00:00", "tomorrow"})
        EXPECT_FALSE(parseFrom("a=b; Expires=" + bad).c.persistent()) << bad;

    // Saturates at the end of ptime's range.
    const Parsed huge = parseFrom("a=b; Max-Age=99999999999999999999999");
    // A Max-Age too large for any integer clamps to max_date_time instead of failing, so the
    // cookie is not expired.
    EXPECT_EQ(huge.c.expires(), ptime(boost::posix_time::max_date_time));
    EXPECT_FALSE(huge.c.expired());
}

TEST(CookieParse, AttributesAndLimits)
{
    EXPECT_EQ(parseFrom("a=b; SameSite=None").c.same_site(), cookie::strict);
    EXPECT_EQ(parseFrom("a=b; samesite=Lax").c.same_site(), cookie::lax);

    // The name=value pair plus 15 attributes is accepted. A seventeenth part throws range_error,
    // and the cookie passed in keeps its name, so a throwing parse leaves it unchanged.
    std::string sixteen = "a=b";
    for (int i = 1; i < 16; ++i)
        sixteen += "; x" + std::to_string(i);
    EXPECT_TRUE(parseFrom(sixteen).accepted);
    cookie untouched;
    untouched.name("keep");
    EXPECT_THROW(parse(untouched, sixteen + "; x16", "h", "/", false), std::range_error);
    EXPECT_EQ(untouched.name(), "keep");

    // Eight host labels are accepted and nine throw; a 256-character host throws length_error, and
    // a 70000-byte value throws overflow_error.
    EXPECT_TRUE(parseFrom("a=b", "a.b.c.d.e.f.g.h").accepted);
    EXPECT_THROW(parseFrom("a=b", "a.b.c.d.e.f.g.h.i"), std::range_error);
    EXPECT_THROW(parseFrom("a=b", std::string(256, 'h')), std::length_error);
    EXPECT_THROW(parseFrom("a=" + std::string(70000, 'v')), std::overflow_error);
}

TEST(Cookie, BufferAndClock)
{
    // A null clock function is refused at construction.
    EXPECT_THROW(cookie(nullptr), std::invalid_argument);

    cookie c;
    // The domain setter lower-cases and drops a leading dot, and rdomain holds the labels in
    // reverse. It stays in step when other fields grow and when the domain is set again.
    c.name("n").value("v").domain(".News.Site.tld").path("/p");
    EXPECT_EQ(c.domain(), "news.site.tld");
    EXPECT_EQ(c.rdomain(), "tld.site.news");
    c.value("longer value");
    c.name("name");
    EXPECT_EQ(summary(c), "name=longer value news.site.tld /p ----");
    EXPECT_EQ(c.rdomain(), "tld.site.news");
    c.domain("site.tld");
    EXPECT_EQ(c.rdomain(), "tld.site");
    // The buffer holds name, value, path, domain and reversed domain: 4 + 12 + 2 + 8 + 8 bytes.
    EXPECT_EQ(c.buffer_size(), 4 + 12 + 2 + 8 + 8);

    // A range whose start (5) lies past its end (3) is rejected by both reading and erasing.
    cookie::range_type bad{5, 3};
    EXPECT_THROW(c.as_string_view(bad), std::range_error);
    EXPECT_THROW(c.erase(bad), std::range_error);
    EXPECT_THROW(cookie().domain(std::string(65000, 'a')), std::overflow_error);

    // Static so the captureless clock lambda can read it.
    static ptime fixed;
    fixed = time_from_string("2030-01-01 00:00:00");
    cookie timed([] { return fixed; });
    timed.expires(fixed);
    EXPECT_FALSE(timed.expired()) << "not persistent: never expired";
    timed.persistent(true);
    EXPECT_TRUE(timed.expired()) << "the expiry itself counts as expired";
    timed.same_site(cookie::lax).secure(true);
    EXPECT_EQ(timed.flags(), 1u | 4u | 0x10u);
}
