#pragma once
// Recommendation::RequestPerformer: sends statistics events as GET requests
// through the application's request pool. The address is fixed when the
// performer is made: the base address, "/vdr" and the client parameters
// (cid, an, av, _platform, _os_name, _os_version), percent-encoded in hash
// order; each event's parameters follow with "&".
//
// The base address is the environment variable RECO_TEST_SERVER when it names
// a loopback address, else the link provider's recommendationServerUrl;
// events go out over https only (plain http to loopback for tests).
#include "Recommendation/EventBase.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>
#include <memory>
#include <string>

namespace orvane::http {
class HttpRequestsPool;
struct HttpSimpleResponse;
}

namespace Recommendation {

class RequestPerformer {
public:
    using Callback = std::function<void(orvane::http::HttpSimpleResponse)>;

    // Null without a pool or without an allowed base address.
    static std::unique_ptr<RequestPerformer> create(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                                    std::string clientId, std::string applicationName,
                                                    std::string applicationVersion);

    // Waits for the answer. A pool that is gone gives operation_canceled.
    orvane::http::HttpSimpleResponse perform(Parameters&& parameters) const;
    void performAsync(Parameters&& parameters) const;
    // `callback` runs on a thread of the pool with a copy of the answer.
    void performAsync(Parameters&& parameters, Callback callback) const;

    const std::string& address() const { return address_; }

private:
    RequestPerformer(std::string address, const QSharedPointer<orvane::http::HttpRequestsPool>& pool);

    const std::string address_;
    // Weak: the service lives until the process ends, the pool must not.
    const QWeakPointer<orvane::http::HttpRequestsPool> pool_;
};

} // namespace Recommendation
