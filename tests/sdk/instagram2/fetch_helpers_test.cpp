// The fetch jobs' helpers: names, service addresses, page readers, Referers
// and the answers that are re-sent.
#include "orvane/http/http_error.h"
#include "orvane/instagram2/fetch_helpers.h"

#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

using namespace orvane::instagram2;

namespace {

class FetchHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { framory::test::useTestServiceHosts(); }
};

} // namespace

// Each row gives typed text and the name normalizeSubscriptionName must return. Whitespace (space,
// tab, CR, LF) is trimmed at both ends and every leading '@' is dropped, even with whitespace
// between them; an '@' inside the name and the letter case are kept. For example, "@
// @harbour_views \n" gives "harbour_views", while a lone "@" or only whitespace gives an empty
// name.
TEST_F(FetchHelpers, NormalisesTypedNames)
{
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"@ @harbour_views \n", "harbour_views"},
        {"@", ""},
        {"\t\r\n@@harbour", "harbour"},
        {"harbour@views", "harbour@views"},
        {"Harbour_Views\t ", "Harbour_Views"},
        {" \t", ""},
    };
    // The typed text goes into the failure message so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(normalizeSubscriptionName(c.typed), c.name) << c.typed;
}

TEST_F(FetchHelpers, AcceptsOnlyAddressesOfTheService)
{
    // Rows for checkUrlAndHost. The scheme is optional and matched in any case, and the host must
    // be the service's bare or www name in any case; user info and a port are allowed. A foreign
    // host, another subdomain such as i., the service name used as user info before '@', or a
    // longer domain ending elsewhere is refused. An accepted address gives its path with a
    // trailing slash, without query or fragment and with percent escapes kept, or "/" when there
    // is no path. A space, or an address with no host, is refused.
    const struct {
        const char* url;
        bool accepted;
        const char* path;
    } cases[] = {
        {"svc.test/harbour_views", true, "/harbour_views/"},
        {"HTTPS://www.svc.test/harbour_views/", true, "/harbour_views/"},
        {"Http://WWW.SVC.TEST/a/b", true, "/a/b/"},
        {"https://user@www.svc.test:8443/harbour/", true, "/harbour/"},
        {"https://www.svc.test@foreign.test/harbour/", false, ""},
        {"https://foreign.test/harbour/", false, ""},
        {"https://i.svc.test/harbour/", false, ""},
        {"https://svc.test.foreign.test/harbour/", false, ""},
        {"https://www.svc.test", true, "/"},
        {"https://www.svc.test/caf%C3%A9/?x=1#top", true, "/caf%C3%A9/"},
        {"svc.test/two words", false, ""},
        {"/harbour_views", false, ""},
        {"harbour_views", false, ""},
    };
    for (const auto& c : cases) {
        // The sentinel lets the second check prove that a refused address leaves the output
        // argument as it was instead of clearing it.
        std::string path = "untouched";
        EXPECT_EQ(checkUrlAndHost(c.url, path), c.accepted) << c.url;
        EXPECT_EQ(path, c.accepted ? c.path : "untouched") << c.url;
    }
}

TEST_F(FetchHelpers, ReadsSourcesOutOfAddresses)
{
    // Each row gives what all three readers must return for one address. A single path segment is
    // a user name, "explore" included; a further segment such as saved/, or an empty first
    // segment, gives no user. "explore/tags/<tag>" gives the tag, with the keywords matched in any
    // case, but a segment after the tag gives nothing. "explore/locations/<id>" gives the id and
    // allows a trailing slug. A foreign host gives nothing from any reader.
    const struct {
        const char* url;
        const char* user;
        const char* tag;
        const char* location;
    } cases[] = {
        {"https://www.svc.test/harbour_views/?utm=1", "harbour_views", "", ""},
        {"svc.test/harbour_views", "harbour_views", "", ""},
        {"https://www.svc.test/harbour_views/saved/", "", "", ""},
        {"https://www.svc.test//harbour_views/", "", "", ""},
        {"https://www.svc.test/explore/", "explore", "", ""},
        {"https://www.svc.test/explore/tags/sunset/", "", "sunset", ""},
        {"https://www.svc.test/EXPLORE/TAGS/sunset", "", "sunset", ""},
        {"https://www.svc.test/explore/tags/sunset/more/", "", "", ""},
        {"https://www.svc.test/explore/locations/1234/", "", "", "1234"},
        {"https://www.svc.test/Explore/Locations/1234/old-harbour/", "", "", "1234"},
        {"https://foreign.test/explore/tags/sunset/", "", "", ""},
        {"https://foreign.test/harbour_views/", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseUserNameFromUrl(c.url), c.user) << c.url;
        EXPECT_EQ(parseTagFromUrl(c.url), c.tag) << c.url;
        EXPECT_EQ(parseLocationFromUrl(c.url), c.location) << c.url;
    }
}

TEST_F(FetchHelpers, ReadsTheSourceNameOfAPage)
{
    // The start of a canonical link up to the service's address, so each row only appends the path
    // and the tag's ending.
    const std::string canonical = R"(<link rel="canonical" href="https://www.svc.test/)";
    // Each row gives the name parseUserName returns and the type it sets. A canonical link is read
    // only when a space comes before it, and a newline does not count; its path decides User, Tag
    // or Location. An og:url meta on the service host, or an al:ios:url meta with username=, gives
    // a user. A page with none of these, or with a domain that only looks like the service's,
    // gives an empty name and the type User.
    const struct {
        std::string page;
        const char* name;
        Subscription::Type type;
    } cases[] = {
        {"<head> " + canonical + R"(harbour_views/" />)", "harbour_views", Subscription::User},
        {"<head> " + canonical + R"(explore/tags/sunset/">)", "sunset", Subscription::Tag},
        {"<head> " + canonical + R"(explore/locations/1234/">)", "1234", Subscription::Location},
        // The canonical link counts only after a space.
        {canonical + R"(explore/tags/sunset/">)", "", Subscription::User},
        {"<head>\n" + canonical + R"(explore/tags/sunset/">)", "", Subscription::User},
        {R"(<meta property="og:url" content="https://svc.test/harbour_views/">)", "harbour_views",
         Subscription::User},
        {R"(<meta property="og:url" content="https://www.foreign.test/harbour_views/">)", "", Subscription::User},
        {R"(<meta property="al:ios:url" content="instagram://user?username=harbour_views">)", "harbour_views",
         Subscription::User},
        {"<html><body>nothing here</body></html>", "", Subscription::User},
        // The dot of the domain is no wildcard.
        {R"( <link rel="canonical" href="https://www.svcxtest/explore/tags/sunset/">)", "", Subscription::User},
    };
    for (const auto& c : cases) {
        // Saved is a value no row expects, so each row proves parseUserName wrote the type, even
        // on pages where it found no name.
        Subscription::Type type = Subscription::Saved;
        EXPECT_EQ(parseUserName(c.page, type), c.name) << c.page;
        EXPECT_EQ(type, c.type) << c.page;
    }
}

TEST_F(FetchHelpers, NamesPageKindsAndReferers)
{
    // Rows for makeRef and makeReferer, all with the same name. Each known type maps to a page
    // kind and to a Referer built from the name. Saved shares the user page kind but points at the
    // saved folder. Unresolved and an out-of-range Type(7) give empty strings from both.
    const struct {
        Subscription::Type type;
        const char* ref;
        const char* referer;
    } cases[] = {
        {Subscription::User, "users::show", "https://www.svc.test/harbour_views/"},
        {Subscription::Tag, "tags::show", "https://www.svc.test/explore/tags/harbour_views/"},
        {Subscription::Location, "locations::show", "https://www.svc.test/explore/locations/harbour_views/"},
        {Subscription::Saved, "users::show", "https://www.svc.test/harbour_views/saved/"},
        {Subscription::Unresolved, "", ""},
        {Subscription::Type(7), "", ""},
    };
    for (const auto& c : cases) {
        SubscripriptionInfo info;
        info.name = "harbour_views";
        info.type = c.type;
        EXPECT_EQ(makeRef(c.type), c.ref) << c.type;
        EXPECT_EQ(makeReferer(info), c.referer) << c.type;
    }
    // Only the presence of this browser token in the user agent is checked, not the whole string.
    EXPECT_NE(getHttpUserAgent().find("Chrome/48.0.2564.109"), std::string::npos);
}

TEST_F(FetchHelpers, ClassifiesOnlyHttpStatuses)
{
    // The library's HTTP category; the system category shows that the same number in another
    // category is not classified.
    const auto& http = orvane::http::get_http_error_category();
    const auto& system = boost::system::system_category();
    // Only codes in the library's HTTP category are classified. 429 is too-many-requests and also
    // retryable, and isInstagramError answers as isTooManyRequestsError on every row. 404 is
    // not-found, and 400 and 403 are bad request. 500, an aborted operation, a 429 in the system
    // category and an empty code match none of them.
    const struct {
        boost::system::error_code error;
        bool tooMany, badRequest, notFound, retry;
    } cases[] = {
        {{429, http}, true, false, false, true},
        {{429, system}, false, false, false, false},
        {{404, http}, false, false, true, false},
        {{400, http}, false, true, false, false},
        {{403, http}, false, true, false, false},
        {{500, http}, false, false, false, false},
        {boost::asio::error::operation_aborted, false, false, false, false},
        {{}, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTooManyRequestsError(c.error), c.tooMany) << c.error.message();
        EXPECT_EQ(isInstagramError(c.error), c.tooMany) << c.error.message();
        EXPECT_EQ(isBadRequestError(c.error), c.badRequest) << c.error.message();
        EXPECT_EQ(isHttpNotFound(c.error), c.notFound) << c.error.message();
        EXPECT_EQ(isRetry(c.error), c.retry) << c.error.message();
    }
}
