#pragma once
// What the session reads off the service's host names, computed once from
// the configured hosts (service_hosts.h) when first asked: the domain's two
// labels, the private API host's first label, the login-redirect marker and
// the patterns of the request signature.
//
//     servicePatterns().reloginMarker   // "svc.test/accounts/login/?next"

#include <array>
#include <string>

namespace orvane::instagram {

struct ServicePatterns {
    // The domain's last two labels: "svc", "test".
    std::string secondLevelLabel;
    std::string topLevelLabel;
    // The private API host's first label: "i".
    std::string apiLabel;
    // Domain + "/accounts/login/?next": a redirect to the login page.
    std::string reloginMarker;
    // Domain + "/graphql/query": a GraphQL request.
    std::string graphqlMarker;
    // ECMAScript patterns over a URL, each capturing the path that the
    // request signature covers: the login page, the activity page, a post
    // page, and a first segment followed by one last segment.
    std::array<std::string, 4> signaturePatterns;
};

const ServicePatterns& servicePatterns();

} // namespace orvane::instagram
