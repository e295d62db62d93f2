// classifyHost: names, IPv4 in the resolver's forms, IPv6 with what it embeds.
#include "orvane/http/host_class.h"

#include <boost/algorithm/string/predicate.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::http {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One part of an inet_aton address: decimal, octal after "0", hexadecimal
// after "0x"; none when it is not one or passes 32 bits.
std::optional<std::uint64_t> numberPart(std::string_view part)
{
    // A part must begin with a digit, so "" and "x1" are rejected. A lone "0" is decimal zero.
    if (part.empty() || !isDigit(part[0]))
        return std::nullopt;
    unsigned base = 10;
    if (part.size() > 1 && part[0] == '0') {
        if (part[1] == 'x' || part[1] == 'X') {
            base = 16;
            part.remove_prefix(2);
            // "0x" with no digits after it is rejected.
            if (part.empty())
                return std::nullopt;
        } else {
            base = 8;
            part.remove_prefix(1);
        }
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = hexValue(c);
        // Each digit is checked against the base, so "08" fails as octal and "0x1g" fails as
        // hexadecimal.
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        // The check after every digit keeps the value under 2^32 before the next multiply by at
        // most 16, so the 64-bit value cannot overflow.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return value;
}

// The address inet_aton reads from `text`, host order; none when it reads none.
std::optional<std::uint32_t> inetAton(std::string_view text)
{
    std::array<std::uint64_t, 4> parts{};
    std::size_t count = 0;
    for (;;) {
        const std::size_t dot = text.find('.');
        // A fifth part is rejected, so "1.2.3.4.5" reads as no address.
        if (count == parts.size())
            return std::nullopt;
        // With no dot, substr takes the rest of the text. A trailing dot leaves an empty last
        // part, which numberPart rejects.
        const auto part = numberPart(text.substr(0, dot));
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // Every part but the last is one byte; the last fills the bytes left.
    std::uint32_t address = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF)
            return std::nullopt;
        address |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    }
    // For "127.1", count is 2: 127 goes in the top byte and the last part fills 24 bits, giving
    // 0x7F000001. A single part may use all 32 bits.
    const unsigned lastBits = 32 - 8 * static_cast<unsigned>(count - 1);
    // lastBits is 32 only for a single part, where a shift by 32 would be undefined. That part is
    // already held under 2^32 by numberPart.
    if (lastBits < 32 && parts[count - 1] >> lastBits)
        return std::nullopt;
    return address | static_cast<std::uint32_t>(parts[count - 1]);
}

bool inPrefix(std::uint32_t address, std::uint32_t prefix, unsigned bits)
{
    // Compares the top `bits` bits of both values. Every call here passes 8 to 16 bits, so the
    // shift stays below 32.
    return (address >> (32 - bits)) == (prefix >> (32 - bits));
}

HostClass classifyIpv4(std::uint32_t address)
{
    if (inPrefix(address, 0x7F000000, 8))
        return HostClass::loopback;
    if (inPrefix(address, 0x00000000, 8))
        return HostClass::unspecified;
    if (inPrefix(address, 0xA9FE0000, 16))
        return HostClass::linkLocal;
    // 10/8, 172.16/12, 192.168/16 and 100.64/10 are all classed as privateNetwork.
    if (inPrefix(address, 0x0A000000, 8) || inPrefix(address, 0xAC100000, 12) || inPrefix(address, 0xC0A80000, 16) ||
        inPrefix(address, 0x64400000, 10))
        return HostClass::privateNetwork;
    return HostClass::publicAddress;
}

std::uint32_t embeddedIpv4(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[12]) << 24) | (std::uint32_t(bytes[13]) << 16) | (std::uint32_t(bytes[14]) << 8) |
           std::uint32_t(bytes[15]);
}

bool allZero(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

HostClass classifyIpv6(std::string_view text)
{
    // A zone ("%eth0", in a URL "%25eth0") names an interface, not an address.
    const std::string address(text.substr(0, text.find('%')));
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1)
        return HostClass::malformed;
    if (allZero(bytes, 10) && bytes[10] == 0xFF && bytes[11] == 0xFF)
        return classifyIpv4(embeddedIpv4(bytes));
    // The bytes after the four given are zero-filled, so this compares against the 12-byte prefix
    // 64:ff9b::/96.
    static const unsigned char nat64[12] = {0x00, 0x64, 0xFF, 0x9B};
    if (std::equal(bytes, bytes + 12, nat64))
        return classifyIpv4(embeddedIpv4(bytes));
    // With the first 12 bytes zero, "::" is unspecified, "::1" is loopback, and any other value is
    // classified as IPv4.
    if (allZero(bytes, 12)) {
        const std::uint32_t last = embeddedIpv4(bytes);
        if (last == 0)
            return HostClass::unspecified;
        return last == 1 ? HostClass::loopback : classifyIpv4(last);
    }
    // fe80::/10 is link-local.
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80)
        return HostClass::linkLocal;
    // fc00::/7 and fec0::/10 are both classed as privateNetwork.
    if ((bytes[0] & 0xFE) == 0xFC || (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0))
        return HostClass::privateNetwork;
    return HostClass::publicAddress;
}

bool isNameByte(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.';
}

} // namespace

HostClass classifyHost(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return classifyIpv6(host.substr(1, host.size() - 2));
    // A colon without brackets is also tried as IPv6, so text inet_pton rejects, such as
    // "host:8080", is malformed.
    if (host.find(':') != std::string_view::npos)
        return classifyIpv6(host);
    // One trailing dot names the same host.
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    // Only one trailing dot is removed, so "a.." still ends in '.' and is malformed.
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
        return HostClass::malformed;
    for (const char c : host)
        if (!isNameByte(c))
            return HostClass::malformed;
    const std::size_t lastDot = host.rfind('.');
    const std::string_view lastLabel = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
    // The last label decides the reading. "0x7f.1" ends in a digit and parses as 0x7F000001, which
    // is loopback. "example.1" fails inetAton and is malformed, while "1.example" is a name.
    if (isDigit(lastLabel.front())) {
        const auto address = inetAton(host);
        return address ? classifyIpv4(*address) : HostClass::malformed;
    }
    // "localhost" and every name under it are loopback without any lookup.
    if (boost::algorithm::iequals(host, "localhost") || boost::algorithm::iends_with(host, ".localhost"))
        return HostClass::loopback;
    return HostClass::name;
}

} // namespace orvane::http
