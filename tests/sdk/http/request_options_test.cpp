/*
 * Checks RequestOptions, a wrapper over a property tree: reserved option and header names are
 * refused, headers append under the additional child, and typed reads fall back to defaults. It
 * also checks the proxy block written from HttpConnectionSettings and the URL split into scheme,
 * host, service and target. The parseUrl table covers percent-encoding, relative references and
 * the removal of credentials and fragments.
 */
#include "http/request_options.h"
#include "http/url_parts.h"

#include <boost/beast/http/verb.hpp>
#include <boost/property_tree/exceptions.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace orvane::http;
using boost::beast::http::verb;

namespace {

// Returns the logic_error message, or "(accepted)" if nothing throws, so an accepted write shows
// up as a readable mismatch; other exception types escape and fail the test.
std::string logicErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "(accepted)";
}

// Reads the additional child in tree order; repeated keys stay as separate entries, and an absent
// child gives an empty list.
std::vector<std::pair<std::string, std::string>> additional(const RequestOptions& options)
{
    std::vector<std::pair<std::string, std::string>> fields;
    if (const auto child = options.tree().get_child_optional(option::additional))
        for (const auto& field : *child)
            fields.emplace_back(field.first, field.second.data());
    return fields;
}

} // namespace

TEST(RequestOptions, ReservedNamesAreRefusedInAnyCase)
{
    RequestOptions options;
    // Each expected text pins the exact message; the "content.length" case shows the dot check
    // runs before the reserved-name check.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { options.setOption<std::string>("Host", "evil"); }, "reserved option Host"},
        {[&] { options.setOption<std::string>("ORIGINAL_URL", "x"); }, "reserved option ORIGINAL_URL"},
        {[&] { options.addOption("Target", "/x"); }, "reserved option Target"},
        {[&] { options.addHeader("Content-Length", "1"); }, "unexpected header Content-Length"},
        {[&] { options.addHeader("UPGRADE", "h2c"); }, "unexpected header UPGRADE"},
        {[&] { options.addHeader("Proxy-Connection", "x"); }, "unexpected header Proxy-Connection"},
        // The dot check comes first.
        {[&] { options.addHeader("content.length", "1"); }, "header name shouldn't contain dots"},
        {[&] { options.addHeader("x.y", "1"); }, "header name shouldn't contain dots"},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(logicErrorOf(call), expected);
    // Every write above threw, so nothing may have reached the tree.
    EXPECT_TRUE(options.tree().empty()) << "a refused write leaves the tree unchanged";
    EXPECT_TRUE(RequestOptions::isReservedHeader("Transfer-Encoding"));
    EXPECT_FALSE(RequestOptions::isReservedHeader("Cookie"));
    EXPECT_TRUE(RequestOptions::isReservedOption("Service"));
}

TEST(RequestOptions, HeadersAreAppendedNeverReplaced)
{
    RequestOptions options;
    options.addHeader("Cookie", "a=1");
    options.addHeader("Cookie", "b=2");
    options.addHeader("X-Trace", "t");
    EXPECT_EQ(additional(options), (std::vector<std::pair<std::string, std::string>>{
                                       {"Cookie", "a=1"}, {"Cookie", "b=2"}, {"X-Trace", "t"}}));
}

TEST(RequestOptions, TypedValues)
{
    RequestOptions options;
    // Absent keys give the default passed in; with no default, a missing target throws
    // ptree_bad_path.
    EXPECT_EQ(options.getOption(option::method, verb::get), verb::get) << "absent method is GET";
    EXPECT_EQ(options.getOption<unsigned long>(option::max_redirects, 0), 0u) << "absent: no redirect";
    EXPECT_THROW(options.getOption(option::target), boost::property_tree::ptree_bad_path);

    options.setOption(option::method, verb::post);
    // verb::post is stored as "4". Reading "2" gives verb::get, while the name "GET" fails to
    // convert and gives the default, head.
    EXPECT_EQ(options.tree().get<std::string>("METHOD"), "4") << "a method travels as its number";
    options.setOption<std::string>(option::method, "2");
    EXPECT_EQ(options.getOption(option::method, verb::head), verb::get);
    options.setOption<std::string>(option::method, "GET");
    EXPECT_EQ(options.getOption(option::method, verb::head), verb::head) << "a name does not read";

    // Both "1" and "true" read as true; writing false stores the text "false".
    for (const std::string text : {"1", "true"}) {
        options.setOption(option::interruptOnHeaders, text);
        EXPECT_TRUE(options.getOption(option::interruptOnHeaders, false)) << text;
    }
    options.setOption(option::interruptOnHeaders, false);
    EXPECT_EQ(options.tree().get<std::string>(option::interruptOnHeaders), "false");
    // A trailing space still converts to 10; a trailing letter fails and gives the default 11.
    options.setOption<std::string>(option::version, "10 ");
    EXPECT_EQ(options.getOption(option::version, 11), 10);
    options.setOption<std::string>(option::version, "10x");
    EXPECT_EQ(options.getOption(option::version, 11), 11);
    options.setOption<long long>(option::interruptOnFinishRange, 100000);
    // Reading by the plain string finds what option::interruptOnFinishRange wrote, so both name
    // the same key.
    EXPECT_EQ(options.getOption<long long>("InterruptOnFinishRange", 0), 100000);
}

TEST(RequestOptions, ProxyBlock)
{
    HttpConnectionSettings settings;
    settings.proxy = {ProxyType::SOCKS5, "127.0.0.1", "1080", "user", "secret", true};
    RequestOptions options;
    // Besides the proxy keys, this write sets max_redirects to 20, which the settings don't
    // mention.
    options.writeProxy(settings);
    EXPECT_TRUE(options.getOption(option::proxy, false));
    EXPECT_EQ(options.getOption(option::proxy_type, ProxyType::HTTP), ProxyType::SOCKS5);
    EXPECT_EQ(options.tree().get<std::string>(option::proxy_type), "3");
    EXPECT_EQ(options.tree().get<std::string>(option::proxy_address), "127.0.0.1");
    EXPECT_EQ(options.tree().get<std::string>(option::proxy_port), "1080");
    EXPECT_EQ(options.tree().get<std::string>(option::proxy_password), "secret");
    EXPECT_EQ(options.getOption<unsigned long>(option::max_redirects, 0), 20u);

    // With the user cleared, both user and password keys disappear although the password is still
    // set, so each write replaces the block written before.
    settings.proxy.user.clear();
    options.writeProxy(settings);
    EXPECT_FALSE(options.tree().get_optional<std::string>(option::proxy_user));
    EXPECT_FALSE(options.tree().get_optional<std::string>(option::proxy_password));

    // Disabled: the proxy key reads false and has no children left, so the type, address and port
    // from before are gone.
    settings.proxy.enabled = false;
    options.writeProxy(settings);
    EXPECT_FALSE(options.getOption(option::proxy, true));
    EXPECT_TRUE(options.tree().get_child(option::proxy).empty());
}

TEST(RequestOptions, SplitUrl)
{
    RequestOptions options;
    // The fragment is dropped from both target and original_url; service holds the explicit port.
    options.splitUrl("http://example.test:8080/a/b?x=1#frag");
    const auto& tree = options.tree();
    EXPECT_EQ(tree.get<std::string>(option::scheme), "http");
    EXPECT_EQ(tree.get<std::string>(option::host), "example.test");
    EXPECT_EQ(tree.get<std::string>(option::service), "8080");
    EXPECT_EQ(tree.get<std::string>(option::target), "/a/b?x=1");
    EXPECT_EQ(tree.get<std::string>(option::original_url), "http://example.test:8080/a/b?x=1");

    // Without a port, service becomes the scheme name; an empty path becomes "/".
    options.splitUrl("https://second.test");
    EXPECT_EQ(tree.get<std::string>(option::service), "https");
    EXPECT_EQ(tree.get<std::string>(option::target), "/");
    EXPECT_EQ(tree.get<std::string>(option::host), "second.test");

    // A relative reference keeps the host of the split before.
    options.splitUrl("/login?next=1");
    EXPECT_EQ(tree.get<std::string>(option::host), "second.test");
    // The scheme is overwritten with the empty one while the host stays.
    EXPECT_EQ(tree.get<std::string>(option::scheme), "");
    EXPECT_EQ(tree.get<std::string>(option::target), "/login?next=1");

    // An unclosed bracket throws invalid_argument.
    EXPECT_THROW(options.splitUrl("http://[::1/"), std::invalid_argument);
}

TEST(UrlAdapter, Table)
{
    struct Case {
        std::string url;
        std::string scheme, host, port, target, withoutSecrets;
    };
    // The port stays empty unless given. Relative references keep only a target. Non-ASCII bytes
    // and spaces are percent-encoded in upper-case hex. Userinfo and the fragment are left out of
    // withoutSecrets. Scheme and host keep their case, and a query with no path gets "/" in target
    // but not in withoutSecrets.
    const Case cases[] = {
        {"http://h.test:8080/p?q=1#f", "http", "h.test", "8080", "/p?q=1", "http://h.test:8080/p?q=1"},
        {"https://h.test", "https", "h.test", "", "/", "https://h.test"},
        {"http://[::1]:8080/x", "http", "::1", "8080", "/x", "http://[::1]:8080/x"},
        {"/login", "", "", "", "/login", "/login"},
        {"../a", "", "", "", "../a", "../a"},
        {"http://h.test/caf\xC3\xA9 x?n=\xC3\xA9", "http", "h.test", "", "/caf%C3%A9%20x?n=%C3%A9",
         "http://h.test/caf%C3%A9%20x?n=%C3%A9"},
        {"http://user:pw@h.test/private#top", "http", "h.test", "", "/private", "http://h.test/private"},
        {"HTTP://H.test?x", "HTTP", "H.test", "", "/?x", "HTTP://H.test?x"},
    };
    for (const auto& c : cases) {
        const auto parts = parseUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->target, c.target) << c.url;
        EXPECT_EQ(parts->withoutSecrets, c.withoutSecrets) << c.url;
    }
    // An unclosed IPv6 bracket, a "%" without two hex digits, and a space in the scheme with a
    // trailing control byte each make parseUrl return an empty result.
    for (const std::string bad : {"http://[::1/", "http://h/%zz", "ht tp://h/x\x7F"})
        EXPECT_FALSE(parseUrl(bad)) << bad;
}
