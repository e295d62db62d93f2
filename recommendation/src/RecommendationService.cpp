// Recommendation::RecommendationService: the one service object.
#include "Recommendation/RecommendationService.h"

#include "Feedback/EventTransport.h"
#include "orvane/http/http_records.h"
#include "orvane/http/http_utils.h"

#include <QSettings>

#include <stdexcept>

namespace Recommendation {
namespace {

// Settings key shared by the constructor, which reads it, and setStatisticsSendingEnabled, which
// writes it.
constexpr char kSwitchKey[] = "Settings/recoStatSendingEnabled";

std::unique_ptr<RecommendationService>& service()
{
    // Function-local static: it is null until initialize fills it and lives until the process
    // exits.
    static std::unique_ptr<RecommendationService> created;
    return created;
}

} // namespace

RecommendationService::RecommendationService(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                             const QString& clientId, const QString& applicationName,
                                             const QString& version)
    : performer_(RequestPerformer::create(pool, clientId.toStdString(), applicationName.toStdString(),
                                          version.toStdString()))
{
    // The stored switch overrides the member's initializer. With the key absent the value read is
    // false, so sending stays off until it is enabled.
    enabled_ = QSettings().value(QLatin1String(kSwitchKey), false).toBool();
}

RecommendationService& RecommendationService::initialize(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                                         const QString& clientId, const QString& applicationName,
                                                         const QString& version)
{
    // Only the first call's arguments are used; later calls ignore theirs and return the existing
    // service.
    if (!service())
        service().reset(new RecommendationService(pool, clientId, applicationName, version));
    return *service();
}

RecommendationService& RecommendationService::instance()
{
    // Callers must have run initialize first, otherwise this throws.
    if (!service())
        throw std::runtime_error("Cannot get instance of uninitialized Recommendation Service");
    return *service();
}

void RecommendationService::setStatisticsSendingEnabled(bool enabled)
{
    // The atomic flag is updated first, so senders on any thread see the change at once, and the
    // value is then persisted for later runs.
    enabled_ = enabled;
    QSettings().setValue(QLatin1String(kSwitchKey), enabled);
}

void RecommendationService::sendEvent(EventBase&& event)
{
    // A null performer means there is no pool or no allowed server address, so events are dropped
    // without any log.
    if (!enabled_ || !performer_)
        return;
    // The callback captures this, which stays valid because the service is held by the static in
    // service() until the process ends.
    performer_->performAsync(event.parameters(),
                             [this](orvane::http::HttpSimpleResponse response) { onHttpResponse(std::move(response)); });
}

void RecommendationService::onHttpResponse(orvane::http::HttpSimpleResponse response)
{
    // Successful answers, as judged by EventTransport::succeeded, are silent; only failures are
    // logged as warnings.
    if (Feedback::EventTransport::succeeded(response))
        return;
    log_.write(orvane::severity::warning, "Recommendation service event sending failed. ",
               orvane::http::ErrorMessage(response));
}

} // namespace Recommendation
