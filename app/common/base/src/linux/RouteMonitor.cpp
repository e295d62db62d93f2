// Base::Linux::RouteMonitor: netlink route dumps and change notices.
#include "Base/Linux/RouteMonitor.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Base::Linux {
namespace {

// One datagram; the kernel never sends more per message than a page or two.
constexpr size_t receiveBufferSize = 32 * 1024;
// A dump of this many messages is not a real routing table: stop reading.
constexpr int maxDumpMessages = 200000;

struct SocketCloser {
    int fd;
    ~SocketCloser()
    {
        // Closes the socket on every return path of dump.
        if (fd >= 0)
            ::close(fd);
    }
};

// NLMSG_OK with the signs kept apart: the macro compares the message's
// unsigned length with the signed bytes left (NLMSG_NEXT needs them signed:
// they may go below zero after the last, padded message).
bool messageFits(const nlmsghdr* message, int length)
{
    // With 20 bytes left and a message claiming 40, this gives false and the walk stops inside the
    // buffer.
    return length >= static_cast<int>(sizeof(nlmsghdr)) && message->nlmsg_len >= sizeof(nlmsghdr) &&
           message->nlmsg_len <= static_cast<unsigned>(length);
}

// Walks every message of a dump request, calling `visit` for each; false when
// the dump cannot be sent or read to its end.
template <typename Visit>
bool dump(int family, uint16_t type, Visit visit)
{
    // A socket of its own, bound to no group, so what it receives is the reply to this request.
    SocketCloser sock{::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)};
    if (sock.fd < 0)
        return false;
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    // The request is a header followed by rtgenmsg; AF_UNSPEC asks for every address family.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = static_cast<unsigned char>(family);
    // A zeroed address has port id 0, which is the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(sock.fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;

    // A dump spans many datagrams, so reading repeats until NLMSG_DONE arrives.
    std::vector<char> buffer(receiveBufferSize);
    int messages = 0;
    for (;;) {
        const ssize_t received = ::recv(sock.fd, buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR)
            continue;
        // A read error or end of stream before DONE makes the dump fail, so callers never act on
        // part of a table.
        if (received <= 0)
            return false;
        int length = static_cast<int>(received);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); messageFits(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return true;
            // The counter runs across every datagram, so a dump that never ends stops after 200000
            // messages.
            if (message->nlmsg_type == NLMSG_ERROR || ++messages > maxDumpMessages)
                return false;
            // Every other message type reaches visit, which does its own filtering.
            visit(message);
        }
    }
}

std::vector<RouteMonitor::Link> readLinks(bool& ok)
{
    std::vector<RouteMonitor::Link> links;
    ok = dump(AF_UNSPEC, RTM_GETLINK, [&](const nlmsghdr* message) {
        // Messages too short to hold ifinfomsg are skipped.
        if (message->nlmsg_type != RTM_NEWLINK || message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
        const unsigned flags = info->ifi_flags;
        // A link counts as up only with both IFF_UP and IFF_RUNNING.
        links.push_back({info->ifi_index, (flags & IFF_UP) && (flags & IFF_RUNNING), (flags & IFF_LOOPBACK) != 0});
    });
    return links;
}

// The output interfaces of the unicast default routes of the main table
// (every next hop of a multipath route).
std::vector<RouteMonitor::DefaultRoute> readDefaultRoutes(bool& ok)
{
    std::vector<RouteMonitor::DefaultRoute> routes;
    ok = dump(AF_UNSPEC, RTM_GETROUTE, [&](const nlmsghdr* message) {
        if (message->nlmsg_type != RTM_NEWROUTE || message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            return;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
        // Only default routes count: prefix length 0 and unicast, so blackhole or unreachable
        // defaults are ignored.
        if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST)
            return;
        // rtm_table holds just 8 bits, so an RTA_TABLE attribute, when present, overrides it.
        bool mainTable = route->rtm_table == RT_TABLE_MAIN;
        std::vector<int> interfaces;
        int length = static_cast<int>(RTM_PAYLOAD(message));
        for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
            if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(uint32_t)) {
                uint32_t table;
                std::memcpy(&table, RTA_DATA(attribute), sizeof table);
                mainTable = table == RT_TABLE_MAIN;
            } else if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(int)) {
                int index;
                std::memcpy(&index, RTA_DATA(attribute), sizeof index);
                interfaces.push_back(index);
            } else if (attribute->rta_type == RTA_MULTIPATH) {
                // Each next hop adds its interface; the walk stops at a hop whose length is too
                // short or longer than what is left.
                int hopsLength = static_cast<int>(RTA_PAYLOAD(attribute));
                for (auto* hop = static_cast<rtnexthop*>(RTA_DATA(attribute));
                     hopsLength >= static_cast<int>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop)
                     && hop->rtnh_len <= hopsLength;
                     hopsLength -= RTNH_ALIGN(hop->rtnh_len), hop = RTNH_NEXT(hop))
                    interfaces.push_back(hop->rtnh_ifindex);
            }
        }
        // Routes of any other table are dropped with all their interfaces.
        if (mainTable) {
            for (int index : interfaces)
                routes.push_back({index});
        }
    });
    return routes;
}

} // namespace

RouteMonitor::RouteMonitor(std::function<void()> onChange) : onChange_(std::move(onChange))
{
    // Nonblocking, so drainNotices can read until the queue is empty without hanging.
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket_ < 0)
        return;
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    // Link, address and route changes, for both IPv4 and IPv6, wake the monitor.
    groups.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    // On failure socket_ is -1 and there is no notifier, so onChange_ is never called. isReachable
    // still works because it opens its own sockets.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&groups), sizeof groups) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    // The notifier is deleted in the destructor before the socket is closed, so it never watches a
    // closed descriptor.
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { drainNotices(); });
}

RouteMonitor::~RouteMonitor()
{
    delete notifier_;
    if (socket_ >= 0)
        ::close(socket_);
}

void RouteMonitor::drainNotices()
{
    // Everything pending is one change; an overrun (ENOBUFS) lost notices,
    // which is a change too.
    std::array<char, receiveBufferSize> buffer;
    for (;;) {
        // The bytes themselves are ignored; the loop ends on the first error other than EINTR or
        // ENOBUFS, normally when the queue is empty.
        const ssize_t received = ::recv(socket_, buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && errno != ENOBUFS)
            break;
    }
    // One call per wake-up, however many notices were queued.
    if (onChange_)
        onChange_();
}

bool RouteMonitor::isReachable() const
{
    // Both tables are read fresh on every call, and either dump failing counts as unreachable.
    bool linksRead = false, routesRead = false;
    const std::vector<Link> links = readLinks(linksRead);
    const std::vector<DefaultRoute> routes = readDefaultRoutes(routesRead);
    return linksRead && routesRead && reachableFrom(links, routes);
}

bool RouteMonitor::reachableFrom(const std::vector<Link>& links, const std::vector<DefaultRoute>& routes)
{
    // Reachable when some default route leaves through a link that is up and not loopback: a route
    // via 2 with link 2 up gives true, while a route via the loopback link alone gives false.
    return std::any_of(routes.begin(), routes.end(), [&](const DefaultRoute& route) {
        return std::any_of(links.begin(), links.end(), [&](const Link& link) {
            return link.index == route.outputInterface && link.up && !link.loopback;
        });
    });
}

} // namespace Base::Linux
