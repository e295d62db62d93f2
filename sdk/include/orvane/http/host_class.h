#pragma once
// classifyHost: what the host of a URL reaches, read as the system's
// resolver reads it, for the rules on addresses from outside (the photo
// service's answers, the redirects of every channel):
//
//   classifyHost("i.svc.test")          HostClass::name
//   classifyHost("2130706433")          HostClass::loopback   (127.0.0.1)
//   classifyHost("0251.0376.169.254")   HostClass::linkLocal  (169.254.169.254)
//   classifyHost("[::ffff:10.1.2.3]")   HostClass::privateNetwork
//
// A host whose last label starts with a digit is numeric: an IPv4 address in
// any form the resolver takes (inet_aton: one to four parts, each decimal,
// octal after a leading 0 or hexadecimal after 0x; "127.1" is 127.0.0.1),
// with one trailing dot allowed. One that is no such address ("1.2.3.4.5",
// "256.1.1.1") is malformed: a name lookup could still make it any address.
// IPv6 addresses come with or without brackets and zone; IPv4 addresses
// inside them (mapped ::ffff:0:0/96, compatible ::/96, NAT64 64:ff9b::/96)
// are classified as those addresses.

#include <string_view>

namespace orvane::http {

enum class HostClass {
    name,             // a DNS name other than those below
    publicAddress,    // any address not listed below
    loopback,         // 127.0.0.0/8, ::1, "localhost" and names under ".localhost"
    privateNetwork,   // 10/8, 172.16/12, 192.168/16, 100.64/10 (carrier NAT), fc00::/7, fec0::/10
    linkLocal,        // 169.254/16, fe80::/10
    unspecified,      // 0.0.0.0/8, ::
    malformed,        // empty, or neither a name nor an address
};

// `host` as a URL holds it (Boost.URL's host address, percent-encoding kept).
HostClass classifyHost(std::string_view host);

} // namespace orvane::http
