/*
 * Tests cookie_store against cookies built in code: matching by domain labels, path, secure flag
 * and expiry; replacing and deleting through update; listeners and copies; and the size bounds
 * that evict. Cookies come from make and results are reduced to name lists by names, so each
 * expectation checks order as well as membership. Every test starts from an empty store and
 * changes it only through update, clear and the listener calls.
 */
#include "orvane/http/cookie_store.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvane::http;

namespace {

// Builds a cookie with the chainable setters. hostOnly decides whether only the exact host matches
// or its subdomains match too, as the find tests show.
cookie make(const std::string& name, const std::string& domain, bool hostOnly, const std::string& path = "/",
            const std::string& value = "v")
{
    cookie c;
    c.name(name).value(value).domain(domain).path(path).host_only(hostOnly);
    return c;
}

// Keeps the order find returned, which the tests compare against.
std::vector<std::string> names(const cookie_store::found_cookies& found)
{
    std::vector<std::string> list;
    for (const cookie& c : found)
        list.emplace_back(c.name());
    return list;
}

using Names = std::vector<std::string>;

} // namespace

// find walks from the request host's most specific label to the least, so "news.site.tld" yields
// the host-only "news", then "site", then "top". "badsite.tld" never matches because whole labels
// are compared, not trailing characters.
TEST(CookieStore, FindByDomainLabelsInOrder)
{
    cookie_store store;
    store.update(make("top", "tld", false));
    store.update(make("site", "site.tld", false));
    store.update(make("news", "news.site.tld", true));
    store.update(make("other", "badsite.tld", false));

    EXPECT_EQ(names(store.find("news.site.tld", "/", false)), (Names{"news", "site", "top"}));
    EXPECT_EQ(names(store.find("NEWS.Site.TLD", "/", false)), (Names{"news", "site", "top"}));
    // A host-only cookie is dropped for a subdomain, so "a.news.site.tld" loses "news" but keeps
    // the domain cookies.
    EXPECT_EQ(names(store.find("a.news.site.tld", "/", false)), (Names{"site", "top"}));
    // A trailing dot on the request host is ignored.
    EXPECT_EQ(names(store.find("site.tld.", "/", false)), (Names{"site", "top"}));
    // Changed: domains are kept in lower case, so "Site.tld" is found.
    cookie_store mixed;
    mixed.update(make("upper", "Site.tld", false));
    EXPECT_EQ(names(mixed.find("news.site.tld", "/", false)), (Names{"upper"}));
    // An empty host finds nothing and does not throw. A host of nine labels throws range_error,
    // and a host over 255 characters throws length_error, while exactly 255 is accepted.
    EXPECT_TRUE(store.find("", "/", false).empty());
    EXPECT_THROW(store.find("a.b.c.d.e.f.g.h.i", "/", false), std::range_error);
    EXPECT_THROW(store.find(std::string(256, 'h'), "/", false), std::length_error);
    EXPECT_NO_THROW(store.find(std::string(255, 'h'), "/", false));
}

TEST(CookieStore, PathSecureAndExpiry)
{
    cookie_store store;
    store.update(make("docs", "h.test", true, "/docs"));
    cookie secure = make("sec", "h.test", true);
    secure.secure(true);
    store.update(secure);

    // Changed: path-match after RFC 6265 (case-sensitive, "/" boundary).
    const std::pair<std::string, bool> paths[] = {
        {"/docs", true}, {"/docs/x", true}, {"/DOCS", false}, {"/docsy", false}, {"/doc", false}, {"", false}};
    // "/docs" matches itself and anything below it after a "/". It never matches a longer segment
    // such as "/docsy", a shorter "/doc", a different case or an empty path.
    for (const auto& [path, found] : paths)
        EXPECT_EQ(names(store.find("h.test", path, false)).size() == 1, found) << path;

    // The secure cookie is found only when the request is secure. The "/docs" cookie does not
    // match "/", so a non-secure request at "/" finds nothing.
    EXPECT_EQ(names(store.find("h.test", "/", true)), (Names{"sec"}));
    EXPECT_TRUE(store.find("h.test", "/", false).empty());

    // Changed: a cookie whose expiry passed after it was stored is not sent.
    static boost::posix_time::ptime clock = boost::posix_time::time_from_string("2030-01-01 00:00:00");
    cookie soon([] { return clock; });
    soon.name("soon").value("1").domain("h.test").path("/").host_only(true).persistent(true);
    soon.expires(clock + boost::posix_time::seconds(10));
    store.update(soon);
    EXPECT_EQ(names(store.find("h.test", "/", false)), (Names{"soon"}));
    // Ten seconds on, the clock reaches the expiry, which already counts as expired, so find skips
    // the cookie even though the store still holds it.
    clock += boost::posix_time::seconds(10);
    EXPECT_TRUE(store.find("h.test", "/", false).empty());
    EXPECT_EQ(store.size(), 3u) << "nothing is removed by time alone";
}

// update keys cookies by name, domain and path. A third "a" at "/" replaces the first, while "a"
// at "/other" is a separate entry, giving three.
TEST(CookieStore, UpdateReplacesAndDeletes)
{
    cookie_store store;
    store.update(make("a", "h.test", true, "/", "1"));
    store.update(make("b", "h.test", true, "/", "2"));
    store.update(make("a", "h.test", true, "/", "3"));
    store.update(make("a", "h.test", true, "/other", "4"));
    ASSERT_EQ(store.size(), 3u);
    const auto all = store.all();
    // all() lists "b" first because the replaced "a" moved behind it.
    EXPECT_EQ(std::string(all[0].get().name()) + all[0].get().value().to_string(), "b2");
    EXPECT_EQ(all[1].get().value(), "3") << "a replaced cookie moves to the end of its group";

    // Updating with a persistent cookie whose expiry is the earliest representable time removes
    // the stored match. Repeating the update finds nothing more to remove and leaves the size
    // alone.
    cookie gone = make("a", "h.test", true, "/", "");
    gone.persistent(true).expires(boost::posix_time::ptime(boost::posix_time::min_date_time));
    store.update(gone);
    EXPECT_EQ(store.size(), 2u);
    store.update(gone);
    EXPECT_EQ(store.size(), 2u);
}

// Listener ids count up from 1 across update and removal listeners, and detaching an unknown id
// such as 42 is ignored. With the bool true, a listener hears "site.tld" and its subdomains; with
// it false, only "site.tld" itself; neither hears "badsite.tld".
TEST(CookieStore, ListenersAndCopies)
{
    cookie_store store;
    Names updates, removals;
    const auto sub = store.attach_on_update_impl([&](const cookie& c) { updates.emplace_back(c.domain()); },
                                                 "site.tld", true);
    EXPECT_EQ(sub, 1u);
    const auto exact = store.attach_on_update_impl([&](const cookie& c) { updates.push_back("exact:" + c.domain().to_string()); },
                                                   "site.tld", false);
    const auto removal = store.attach_on_remove_impl([&](const cookie& c) { removals.emplace_back(c.name()); }, "", false);
    EXPECT_EQ(exact, 2u);
    EXPECT_EQ(removal, 3u);
    store.detach(42);

    store.update(make("a", "site.tld", false));
    store.update(make("b", "news.site.tld", false));
    store.update(make("c", "badsite.tld", false));
    EXPECT_EQ(updates, (Names{"site.tld", "exact:site.tld", "news.site.tld"}));

    // A persistent cookie with no expiry set is treated here as expired, so this update removes
    // "a" and the removal listener hears it.
    cookie expired = make("a", "site.tld", false);
    expired.persistent(true);
    store.update(expired);
    EXPECT_EQ(removals, (Names{"a"}));

    // Clearing the copy leaves the original's two cookies. The copy's listeners still append to
    // the same vectors, so both update listeners fire.
    cookie_store copy(store);
    copy.clear();
    EXPECT_EQ(store.size(), 2u);
    updates.clear();
    copy.update(make("d", "site.tld", false));
    EXPECT_EQ(updates.size(), 2u) << "a copy carries copies of the listeners";

    store.detach(exact);
    // Ids keep counting after a detach, so the next one is 4 and id 2 is not reused.
    EXPECT_EQ(store.attach_on_remove_impl([](const cookie&) {}, "", false), 4u);
    store.detach_all();
    updates.clear();
    store.update(make("e", "site.tld", false));
    EXPECT_TRUE(updates.empty());
}

// What a server can make the store keep: oversized cookies are not kept,
// and past the per-domain and total bounds the oldest stored cookie goes
// (with its removal heard), a re-set cookie counting as new.
TEST(CookieStore, BoundsEvictTheOldest)
{
    cookie_store store;
    Names removals;
    store.attach_on_remove_impl([&](const cookie& c) { removals.emplace_back(c.name()); }, "", false);

    // name + value + domain + path: 1 + 4085 + 9 + 1 = 4096 bytes is kept.
    store.update(make("x", "big.tld.x", true, "/", std::string(4085, 'v')));
    store.update(make("y", "big.tld.x", true, "/", std::string(4086, 'v')));
    EXPECT_EQ(names(store.find("big.tld.x", "/", false)), (Names{"x"}));

    // Adding c50 after the fifty cookies and the re-set "c0" evicts exactly one cookie. That shows
    // the per-domain bound is fifty, and that the re-set c0 counts as newest, leaving "c1" as the
    // oldest.
    for (int i = 0; i < 50; ++i)
        store.update(make("c" + std::to_string(i), "one.tld", true));
    store.update(make("c0", "one.tld", true, "/", "again"));   // now the newest
    store.update(make("c50", "one.tld", true));
    EXPECT_EQ(store.find("one.tld", "/", false).size(), cookie_store::kMaxCookiesPerDomain);
    EXPECT_EQ(removals, (Names{"c1"}));

    removals.clear();
    // Each new domain holds one cookie, so only the total bound applies. "y" was never stored, so
    // "x" is the oldest cookie of all and goes first, not one from "one.tld".
    for (std::size_t i = 0; store.size() < cookie_store::kMaxCookies; ++i)
        store.update(make("d", "d" + std::to_string(i) + ".tld", true));
    store.update(make("last", "last.tld", true));
    EXPECT_EQ(store.size(), cookie_store::kMaxCookies);
    EXPECT_EQ(removals, (Names{"x"})) << "the oldest of all goes first";
}
