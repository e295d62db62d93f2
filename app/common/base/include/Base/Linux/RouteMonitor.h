#pragma once
// Base::Linux::RouteMonitor: internet reachability from the kernel's routing
// state (netlink). Reachable when a default route leads out through an
// interface that is up, running and not the loopback. Change notices (links,
// addresses, routes) arrive on a netlink socket watched on the creating
// thread's event loop; each batch of them calls the callback once.
#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

namespace Base::Linux {

class RouteMonitor {
public:
    struct Link {
        int index = 0;
        bool up = false;         // administratively up and running (carrier)
        bool loopback = false;
    };
    struct DefaultRoute {
        int outputInterface = 0;
    };

    // Without a netlink socket there are no notices; isReachable still answers.
    explicit RouteMonitor(std::function<void()> onChange);
    ~RouteMonitor();
    RouteMonitor(const RouteMonitor&) = delete;
    RouteMonitor& operator=(const RouteMonitor&) = delete;

    // Reads links and routes afresh; false when they cannot be read.
    bool isReachable() const;

    static bool reachableFrom(const std::vector<Link>& links, const std::vector<DefaultRoute>& routes);

private:
    void drainNotices();

    std::function<void()> onChange_;
    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Base::Linux
