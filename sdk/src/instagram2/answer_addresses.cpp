// The answer address rule over the configured hosts and proxy.
#include "orvane/instagram2/answer_addresses.h"

#include "orvane/http/address_rules.h"
#include "orvane/http/host_class.h"
#include "orvane/http/http_context.h"
#include "orvane/instagram/service_hosts.h"

namespace orvane::instagram2 {
namespace {

bool onLoopback(const std::string& host)
{
    return http::classifyHost(host) == http::HostClass::loopback;
}

// The tests' set-up: the service, or the way to it, on this machine.
bool serviceOnLoopback(const http::HttpConnectionSettings& settings)
{
    const instagram::ServiceHosts& hosts = instagram::ServiceHosts::current();
    const http::HttpProxySettings& proxy = settings.proxy;
    return onLoopback(hosts.webHost) || onLoopback(hosts.domain) || onLoopback(hosts.apiHost) ||
           (proxy.enabled && !proxy.address.empty() && onLoopback(proxy.address));
}

} // namespace

bool answerAddressAllowed(const std::string& url, const http::HttpConnectionSettings& settings)
{
    return http::answerAddress(url, serviceOnLoopback(settings));
}

http::RedirectPolicy answerRedirects(const boost::weak_ptr<http::HttpConnectionSettings>& settings)
{
    return [settings](const std::string&, const std::string& to) {
        const auto current = settings.lock();
        return current && answerAddressAllowed(to, *current);
    };
}

} // namespace orvane::instagram2
