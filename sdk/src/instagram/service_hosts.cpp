#include "orvane/instagram/service_hosts.h"

#include <atomic>
#include <memory>
#include <stdexcept>

namespace orvane::instagram {

namespace {

// The service's real hosts: written here and nowhere else.
ServiceHosts realHosts()
{
    return {"www.instagram.com", "instagram.com", "i.instagram.com"};
}

// Null until the hosts are set or first read; never changes afterwards.
std::atomic<const ServiceHosts*> active{nullptr};

} // namespace

std::string ServiceHosts::webOrigin() const
{
    return "https://" + webHost;
}

std::string ServiceHosts::permalink(const std::string& shortcode) const
{
    std::string address;
    address.reserve(8 + webHost.size() + 3 + shortcode.size() + 1);
    address.append("https://").append(webHost).append("/p/").append(shortcode).push_back('/');
    return address;
}

void ServiceHosts::configure(const ServiceHosts& hosts)
{
    if (hosts.webHost.empty() || hosts.domain.empty() || hosts.apiHost.empty())
        throw std::invalid_argument("Service hosts must not be empty");
    // Kept for the life of the process: readers hold references to it.
    auto configured = std::make_unique<const ServiceHosts>(hosts);
    const ServiceHosts* expected = nullptr;
    if (!active.compare_exchange_strong(expected, configured.get(), std::memory_order_acq_rel))
        throw std::logic_error("Service hosts are set once, before they are first used");
    configured.release();
}

const ServiceHosts& ServiceHosts::current()
{
    if (const ServiceHosts* hosts = active.load(std::memory_order_acquire))
        return *hosts;
    static const ServiceHosts defaults = realHosts();
    const ServiceHosts* expected = nullptr;
    if (active.compare_exchange_strong(expected, &defaults, std::memory_order_acq_rel))
        return defaults;
    return *expected;
}

} // namespace orvane::instagram
