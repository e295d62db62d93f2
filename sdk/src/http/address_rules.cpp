// The address rules over the parts of a URL.
#include "orvane/http/address_rules.h"

#include "http/url_parts.h"
#include "orvane/http/host_class.h"

#include <boost/algorithm/string/predicate.hpp>

namespace orvane::http {
namespace {

enum class Scheme { other, http, https };

struct Target {
    Scheme scheme = Scheme::other;
    HostClass host = HostClass::malformed;
};

// An absolute http or https URL with a host; anything else is `other`.
Target targetOf(const std::string& url)
{
    const auto parts = parseUrl(url);
    // A URL that does not parse or has no host gives the default Target, with scheme other and
    // host malformed, which every rule below rejects.
    if (!parts || parts->host.empty())
        return {};
    Target target;
    if (boost::algorithm::iequals(parts->scheme, "https"))
        target.scheme = Scheme::https;
    else if (boost::algorithm::iequals(parts->scheme, "http"))
        target.scheme = Scheme::http;
    target.host = classifyHost(parts->host);
    return target;
}

} // namespace

bool httpsOnly(const std::string& url)
{
    const Target target = targetOf(url);
    return target.scheme == Scheme::https && target.host != HostClass::malformed;
}

bool httpsOrLoopback(const std::string& url)
{
    const Target target = targetOf(url);
    if (target.host == HostClass::malformed)
        return false;
    return target.scheme == Scheme::https || (target.scheme == Scheme::http && target.host == HostClass::loopback);
}

bool answerAddress(const std::string& url, bool loopbackToo)
{
    const Target target = targetOf(url);
    if (target.scheme == Scheme::other)
        return false;
    // For a loopback host only loopbackToo decides, whether the scheme is http or https. Private,
    // link-local, unspecified and malformed hosts always fail.
    if (target.host == HostClass::loopback)
        return loopbackToo;
    return target.scheme == Scheme::https &&
           (target.host == HostClass::name || target.host == HostClass::publicAddress);
}

bool keepsHttps(const std::string& from, const std::string& to)
{
    const auto origin = parseUrl(from);
    // Only a redirect away from an https origin is limited. From http, or from a URL that does not
    // parse, any target is allowed.
    if (!origin || !boost::algorithm::iequals(origin->scheme, "https"))
        return true;
    return targetOf(to).scheme == Scheme::https;
}

RedirectPolicy redirectsPassing(AddressRule rule)
{
    // The source URL is ignored, and an empty rule refuses every redirect.
    return [rule = std::move(rule)](const std::string&, const std::string& to) { return rule && rule(to); };
}

} // namespace orvane::http
