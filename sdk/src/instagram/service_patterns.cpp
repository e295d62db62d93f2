/*
 * Derives ServicePatterns from the configured ServiceHosts once: the domain's labels, the API
 * host's first label, two path markers and four signature patterns. servicePatterns builds the
 * value on first call and returns the same object after that.
 */
#include "instagram/service_patterns.h"

#include "orvane/instagram/service_hosts.h"

#include <boost/algorithm/string/replace.hpp>

namespace orvane::instagram {

namespace {

std::string firstLabel(const std::string& host)
{
    // A host with no dot is returned whole.
    return host.substr(0, host.find('.'));
}

ServicePatterns makePatterns(const ServiceHosts& hosts)
{
    ServicePatterns patterns;
    const std::string& domain = hosts.domain;
    const auto lastDot = domain.rfind('.');
    // For "a.b.c" the top label is "c", front is "a.b" and the second label "b"; a domain without
    // a dot gives itself as top label and an empty second label.
    patterns.topLevelLabel = lastDot == std::string::npos ? domain : domain.substr(lastDot + 1);
    const std::string front = lastDot == std::string::npos ? std::string() : domain.substr(0, lastDot);
    patterns.secondLevelLabel = front.substr(front.rfind('.') == std::string::npos ? 0 : front.rfind('.') + 1);
    patterns.apiLabel = firstLabel(hosts.apiHost);
    patterns.reloginMarker = domain + "/accounts/login/?next";
    patterns.graphqlMarker = domain + "/graphql/query";
    // Dots are escaped so the patterns match them literally, e.g. "svc\\.test".
    const std::string escaped = boost::algorithm::replace_all_copy(domain, ".", "\\.");
    patterns.signaturePatterns = {escaped + "(/accounts/login)[/$]", escaped + "(/accounts/activity)[/$]",
                                  escaped + "(/p/[^/]+)[/$]", escaped + "(/[^/]+/)[^/]*$"};
    return patterns;
}

} // namespace

const ServicePatterns& servicePatterns()
{
    // This first call reads ServiceHosts::current, which fixes the defaults if none were set, so
    // ServiceHosts::configure called afterwards throws logic_error.
    static const ServicePatterns patterns = makePatterns(ServiceHosts::current());
    return patterns;
}

} // namespace orvane::instagram
