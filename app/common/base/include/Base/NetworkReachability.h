#pragma once
// Base::NetworkReachability: whether the computer can reach the internet at
// all, read from the system on each ask, and a notice for every change the
// system reports (reachableChanged, then reachableUpdated). It probes no
// server. QML: the singleton "NetworkReachability".
#include "Base/SafeSingleton.h"

#include <QStringList>

#include <memory>

namespace orvane::http {
class HttpApplicationContext;
}

namespace Base {

namespace Linux {
class RouteMonitor;
}

class NetworkReachability : public SafeSingletonWithArgs<NetworkReachability> {
    Q_OBJECT
    Q_PROPERTY(bool reachable READ isReachable NOTIFY reachableChanged)
public:
    ~NetworkReachability() override;

    // Asks the system each time: a non-loopback interface is up and has a
    // default route.
    virtual bool isReachable() const;
    // Changes come from the system's notices only.
    Q_INVOKABLE virtual void checkNow();

    // Makes `reachability` the process-wide instance (a stand-in of a test,
    // say) in place of the one held, which is deleted; it is deleted with
    // the application object.
    static void initializeWith(NetworkReachability* reachability);

signals:
    void reachableChanged();
    void reachableUpdated();

protected:
    // Neither argument is read or kept.
    NetworkReachability(orvane::http::HttpApplicationContext& context, const QStringList& addresses);

private:
    std::unique_ptr<Linux::RouteMonitor> monitor_;
};

} // namespace Base
