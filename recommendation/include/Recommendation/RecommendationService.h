#pragma once
// Recommendation::RecommendationService: the recommendation-statistics
// sender, set up once at start-up. This product sends no event, and this
// build could not: the service only keeps what it was set up with.
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

namespace orvane::http {
class HttpRequestsPool;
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

    const QString& clientId() const { return clientId_; }
    const QString& applicationName() const { return applicationName_; }
    const QString& version() const { return version_; }

private:
    RecommendationService(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& clientId,
                          const QString& applicationName, const QString& version);

    // Weak: the service lives until the process ends, the pool must not.
    const QWeakPointer<orvane::http::HttpRequestsPool> pool_;
    const QString clientId_;
    const QString applicationName_;
    const QString version_;
};

} // namespace Recommendation
