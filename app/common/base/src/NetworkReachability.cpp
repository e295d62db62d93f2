// Base::NetworkReachability: the route monitor's answers and notices.
#include "Base/NetworkReachability.h"

#include "Base/Dispatch.h"
#include "Base/Linux/RouteMonitor.h"

namespace Base {

NetworkReachability::NetworkReachability(orvane::http::HttpApplicationContext&, const QStringList&)
{
    // The object itself is the context: a notice still queued when it dies
    // is dropped, never delivered to a deleted object.
    monitor_ = std::make_unique<Linux::RouteMonitor>(Dispatch::executableInContextThread(this, [this] {
        emit reachableChanged();
        emit reachableUpdated();
    }));
}

NetworkReachability::~NetworkReachability() = default;

bool NetworkReachability::isReachable() const
{
    return monitor_->isReachable();
}

void NetworkReachability::checkNow() {}

void NetworkReachability::initializeWith(NetworkReachability* reachability)
{
    replaceInstance(reachability);
}

} // namespace Base
