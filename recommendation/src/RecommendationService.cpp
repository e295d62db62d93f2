// Recommendation::RecommendationService: the one service object.
#include "Recommendation/RecommendationService.h"

#include <memory>
#include <stdexcept>

namespace Recommendation {
namespace {

std::unique_ptr<RecommendationService>& service()
{
    static std::unique_ptr<RecommendationService> created;
    return created;
}

} // namespace

RecommendationService::RecommendationService(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                             const QString& clientId, const QString& applicationName,
                                             const QString& version)
    : pool_(pool), clientId_(clientId), applicationName_(applicationName), version_(version)
{
}

RecommendationService& RecommendationService::initialize(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                                         const QString& clientId, const QString& applicationName,
                                                         const QString& version)
{
    if (!service())
        service().reset(new RecommendationService(pool, clientId, applicationName, version));
    return *service();
}

RecommendationService& RecommendationService::instance()
{
    if (!service())
        throw std::runtime_error("Cannot get instance of uninitialized Recommendation Service");
    return *service();
}

} // namespace Recommendation
