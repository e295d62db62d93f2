#pragma once
// The photo service's host names: its web host, its domain (the cookie
// domain) and its private-API host. One immutable object for the process,
// set once at start-up before anything reads it; unset, the service's real
// hosts are used. Tests set a host family of their own (www.svc.test,
// svc.test, i.svc.test) so that nothing reaches the real service.
//
//     ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
//     ServiceHosts::current().webOrigin();   // "https://www.svc.test"

#include <string>

namespace orvane::instagram {

struct ServiceHosts {
    std::string webHost;
    std::string domain;
    std::string apiHost;

    // "https://" and the web host, no trailing slash: the base of every
    // address of the web client and its "Origin" header.
    std::string webOrigin() const;
    // The address of a post page: <web origin>/p/<shortcode>/
    std::string permalink(const std::string& shortcode) const;

    // The hosts in use from now on. Throws std::logic_error when the hosts
    // were already set or read (a reader may have built addresses with the
    // others), std::invalid_argument when a host is empty.
    static void configure(const ServiceHosts& hosts);
    // The configured hosts, or the real ones; fixes them for the process.
    static const ServiceHosts& current();
};

} // namespace orvane::instagram
