#pragma once
// Recommendation::RecommendationService: the recommendation-statistics
// sender, set up once at start-up. A switch ("Settings/recoStatSendingEnabled",
// off by default) decides whether events are sent; without a server address
// (see RequestPerformer) nothing is sent either. This product defines no
// event type.
#include "Base/Logger.h"
#include "Recommendation/EventBase.h"
#include "Recommendation/RecommendationChannel.h"
#include "Recommendation/RequestPerformer.h"

#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <memory>

namespace orvane::http {
class HttpRequestsPool;
struct HttpSimpleResponse;
}

namespace Recommendation {

class RecommendationService {
public:
    // The first call creates the service; later calls return it unchanged.
    static RecommendationService& initialize(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                             const QString& clientId, const QString& applicationName,
                                             const QString& version);
    // Throws std::runtime_error before initialize.
    static RecommendationService& instance();

    // Any thread.
    bool isStatisticsSendingEnabled() const { return enabled_; }
    // Also stores the switch in the settings.
    void setStatisticsSendingEnabled(bool enabled);
    // Sends the event asynchronously when the switch is on.
    void sendEvent(EventBase&& event);
    // Logs a failed answer; on the pool's threads.
    void onHttpResponse(orvane::http::HttpSimpleResponse response);

    // Null when nothing can be sent (no pool or no server address).
    const RequestPerformer* performer() const { return performer_.get(); }

private:
    RecommendationService(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& clientId,
                          const QString& applicationName, const QString& version);

    const std::unique_ptr<RequestPerformer> performer_;
    const Base::Logger<RecommendationChannel, RecommendationService> log_;
    std::atomic<bool> enabled_{true};
};

} // namespace Recommendation
