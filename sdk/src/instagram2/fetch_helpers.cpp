/*
 * Reads source names out of the service's pages and addresses, builds the ref and referer strings
 * for requests, and sorts transport errors. The page patterns come from the configured domain and
 * are cached on first use. The three `parse*FromUrl` functions all go through `checkUrlAndHost`,
 * which accepts only the configured domain or web host. That function gives back a path framed by
 * slashes; its parts, split at each slash, are then picked by position.
 */
#include "orvane/instagram2/fetch_helpers.h"

#include "ORVRegexImpl.h"
#include "orvane/instagram/error_classifiers.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram/strict_uri.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>

#include <array>
#include <locale>
#include <vector>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::ServiceHosts;

// The page patterns of the configured domain, built once: the hosts are
// fixed for the process once read.
struct SourcePagePatterns {
    // User, hashtag and location canonical links.
    std::array<std::string, 3> canonical;
    std::string ogUrl;
    std::string iosUrl;
};

const SourcePagePatterns& sourcePagePatterns()
{
    // This is a function-local static, so it is built once and thread-safely. A later change to
    // the configured domain is not seen here.
    static const SourcePagePatterns patterns = [] {
        // Dots are escaped so the domain matches literally, not as any character.
        const std::string domain = boost::algorithm::replace_all_copy(ServiceHosts::current().domain, ".", "\\.");
        const auto canonical = [&domain](const std::string& middle) {
            // The captured group is the single path segment after `middle`. For example, with the
            // middle `explore\/tags\/`, an href ending in "/explore/tags/cats/" captures "cats".
            return R"( <link\s+rel\s*=\s*"canonical"\s+href\s*=\s*"https?:\/\/(?:www\.)?)" + domain + R"(\/)" +
                   middle + R"(([^\/]+)\/?")";
        };
        SourcePagePatterns built;
        built.canonical = {canonical(""), canonical(R"(explore\/tags\/)"), canonical(R"(explore\/locations\/)")};
        built.ogUrl = R"(<meta\s+property\s*=\s*"og:url"\s+content\s*=\s*"https?:\/\/(?:www\.)?)" + domain +
                      R"(\/([^\/]+)\/?")";
        // Unlike the other patterns, this one is not tied to the configured domain.
        built.iosUrl = R"re(<meta\s+property\s*=\s*"al:ios:url"\s+content="instagram:\/\/user\?username=([^"]+)")re";
        return built;
    }();
    return patterns;
}

std::string firstGroup(const std::string& text, const std::string& pattern)
{
    // Returns an empty string when there is no match, so callers treat an empty capture and a miss
    // the same way.
    return SearchRegexOpt(text, pattern, 1).value_or(std::string());
}

// The path of a service address split at every "/", empty parts kept.
std::vector<std::string> pathParts(const std::string& url)
{
    std::string path;
    std::vector<std::string> parts;
    if (checkUrlAndHost(url, path))
        boost::algorithm::split(parts, path, [](char c) { return c == '/'; });
    return parts;
}

} // namespace

std::string parseUserName(const std::string& page, Subscription::Type& type)
{
    const SourcePagePatterns& patterns = sourcePagePatterns();
    const std::array<Subscription::Type, 3> kinds = {Subscription::User, Subscription::Tag, Subscription::Location};
    // The canonical patterns are tried in the order user, tag, location. The user pattern allows
    // only one segment, so a tag or location link never matches it.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::string name = firstGroup(page, patterns.canonical[i]);
        if (!name.empty()) {
            type = kinds[i];
            return name;
        }
    }
    // When no canonical link is found, the type is set to User even if neither fallback matches
    // either. The type is therefore written on every path.
    type = Subscription::User;
    std::string name = firstGroup(page, patterns.ogUrl);
    return name.empty() ? firstGroup(page, patterns.iosUrl) : name;
}

std::string normalizeSubscriptionName(const std::string& name)
{
    // Leading '@' and whitespace are stripped, but only whitespace is stripped at the end.
    // Example: " @@name \n" becomes "name", while "name@" keeps its '@'.
    const auto first = name.find_first_not_of("@ \t\r\n");
    if (first == std::string::npos)
        return {};
    std::size_t end = name.size();
    const std::locale locale;
    while (end > first && std::isspace(name[end - 1], locale))
        --end;
    return name.substr(first, end - first);
}

bool checkUrlAndHost(std::string url, std::string& path)
{
    if (!boost::algorithm::istarts_with(url, "http://") && !boost::algorithm::istarts_with(url, "https://"))
        url.insert(0, "https://");
    const auto uri = orvane::instagram::parseStrictUri(url);
    if (!uri)
        return false;
    const ServiceHosts& hosts = ServiceHosts::current();
    // The host must equal the domain or the web host, ignoring case. Any other subdomain is
    // refused.
    if (!boost::algorithm::iequals(uri->host, hosts.domain) && !boost::algorithm::iequals(uri->host, hosts.webHost))
        return false;
    std::string found = uri->path;
    // The path always begins and ends with '/'. An empty path becomes "/", and "/name" becomes
    // "/name/".
    if (found.empty() || found.front() != '/')
        found.insert(0, "/");
    if (found.back() != '/')
        found += '/';
    path = found;
    return true;
}

std::string parseUserNameFromUrl(const std::string& url)
{
    const auto parts = pathParts(url);
    // Exactly three parts means exactly one segment. So "/name/saved/", with four parts, gives an
    // empty name.
    return parts.size() == 3 ? parts[1] : std::string();
}

std::string parseTagFromUrl(const std::string& url)
{
    const auto parts = pathParts(url);
    if (parts.size() != 5 || !boost::algorithm::iequals(parts[1], "explore") ||
        !boost::algorithm::iequals(parts[2], "tags"))
        return {};
    // Example: "/explore/tags/cats/" splits into five parts, and this returns "cats".
    return parts[3];
}

std::string parseLocationFromUrl(const std::string& url)
{
    const auto parts = pathParts(url);
    // This allows five or more parts, so a location address with a further segment after the id
    // still returns `parts[3]`.
    if (parts.size() < 5 || !boost::algorithm::iequals(parts[1], "explore") ||
        !boost::algorithm::iequals(parts[2], "locations"))
        return {};
    return parts[3];
}

std::string getHttpUserAgent()
{
    return "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/48.0.2564.109 Safari/537.36";
}

std::string makeRef(Subscription::Type type)
{
    switch (type) {
    case Subscription::User:
    // Saved sources use the same ref as users.
    case Subscription::Saved:
        return "users::show";
    case Subscription::Tag:
        return "tags::show";
    case Subscription::Location:
        return "locations::show";
    default:
        return {};
    }
}

std::string makeReferer(const SubscripriptionInfo& info)
{
    const std::string origin = ServiceHosts::current().webOrigin();
    switch (info.type) {
    case Subscription::User:
        // The name is inserted as given, without URL encoding.
        return origin + "/" + info.name + "/";
    case Subscription::Tag:
        return origin + "/explore/tags/" + info.name + "/";
    case Subscription::Location:
        return origin + "/explore/locations/" + info.name + "/";
    case Subscription::Saved:
        return origin + "/" + info.name + "/saved/";
    default:
        return {};
    }
}

bool isTooManyRequestsError(const boost::system::error_code& error)
{
    return orvane::instagram::isTooManyRequestsError(error);
}

bool isBadRequestError(const boost::system::error_code& error)
{
    return orvane::instagram::isBadRequestError(error);
}

bool isInstagramError(const boost::system::error_code& error)
{
    return orvane::instagram::isInstagramError(error);
}

bool isHttpNotFound(const boost::system::error_code& error)
{
    return orvane::instagram::isHttpNotFound(error);
}

bool isRetry(const boost::system::error_code& error)
{
    // Any service error counts as worth retrying, except "not found".
    return isInstagramError(error) && !isHttpNotFound(error);
}

} // namespace orvane::instagram2
