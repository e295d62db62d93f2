// Feedback::Analytics: one request per event and collector.
#include "Feedback/Analytics.h"

#include "AnalyticsQuery.h"
#include "Base/Dispatch.h"
#include "Feedback/EventTransport.h"
#include "Feedback/Links.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/http/http_utils.h"
#include "orvane/redact.h"

#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace Feedback {
namespace {

// Built once at program start: every request carries exactly these.
const orvane::http::HttpHeaders kHeaders{{"User-Agent", "orvane-analytics"}, {"Cache-Control", "no-cache, no-store"}};

// The answer body in the log: enough to see what the collector said.
constexpr std::size_t kContentExcerptBytes = 1024;

// How long a synchronous event waits for its answers at most: the installer
// run's last events must not hold up the relaunch of the updated program
// when a collector accepts and never answers.
constexpr std::chrono::milliseconds kSynchronousAnswerWait(2000);

// The answers a synchronous event waits for; shared with the requests'
// callbacks, which may still come after the wait gave up.
class PendingAnswers {
public:
    explicit PendingAnswers(int count) : left_(count) {}

    void answered()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --left_;
        }
        changed_.notify_all();
    }

    void waitAtMost(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return left_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int left_;
};

Analytics::Observer& observer()
{
    static Analytics::Observer current;
    return current;
}

QString failureText(const orvane::http::HttpSimpleResponse& response)
{
    return QStringLiteral("request error: %1\nContent: %2")
        .arg(QString::fromStdString(orvane::http::ErrorMessage(response)),
             QString::fromStdString(orvane::redact(response.content.substr(0, kContentExcerptBytes))));
}

// qsrand and qrand are what the collector's "z" values were always drawn
// with; deprecated in Qt 5.15, kept on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void seedRandom()
{
    qsrand(static_cast<uint>(QDateTime::currentDateTime().toSecsSinceEpoch() % 2147483647));
}

int drawCacheBuster()
{
    const int first = qrand();
    const int second = qrand();
    return AnalyticsQuery::cacheBuster(first, second);
}
#pragma GCC diagnostic pop

} // namespace

Analytics::Analytics(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& trackingId,
                     const QString& clientId, const QString& applicationName, const QString& applicationVersion,
                     Backends backends)
    : trackingId_(trackingId),
      clientId_(clientId),
      applicationName_(applicationName),
      applicationVersion_(applicationVersion),
      backends_(backends),
      pool_(pool)
{
    seedRandom();
    const Links* links = Links::instance();
    if (backends.testFlag(OrvaneBackend) && links)
        addCollector(links->analyticsCollectorUrl());
    if (backends.testFlag(GoogleBackend) && links)
        addCollector(links->analyticsGoogleCollectorUrl());
}

void Analytics::addCollector(const QString& base)
{
    if (base.isEmpty())
        return;
    // The client id travels in every query: never in the clear beyond this machine.
    if (!EventTransport::isAllowedAddress(base)) {
        log_.write(orvane::severity::warning, QStringLiteral("collector refused (https or loopback only): "), base);
        return;
    }
    collectAddresses_ << base + QStringLiteral("/collect");
}

void Analytics::setObserver(Observer observer)
{
    Feedback::observer() = std::move(observer);
}

void Analytics::addEvent(const QString& category, const QString& action, const QString& label,
                         boost::optional<int> value, const QVariantMap& userProperties, bool async)
{
    Analytics* analytics = instance();
    if (!analytics)
        return;
    Event event{category, action, label, value, userProperties, async};
    if (!analytics->scheduled_.isEmpty()) {
        QVariantMap merged = std::exchange(analytics->scheduled_, {});
        for (auto it = userProperties.cbegin(); it != userProperties.cend(); ++it)
            merged.insert(it.key(), it.value());
        event.userProperties = merged;
    }
    // Copied: the observer may replace itself.
    if (const Observer current = observer())
        current(event);

    const AnalyticsQuery::Head head{analytics->trackingId_, analytics->clientId_, analytics->applicationName_,
                                    analytics->applicationVersion_};
    const QString query =
        AnalyticsQuery::build(head, category, action, label, value, event.userProperties, drawCacheBuster());
    analytics->log_.write(orvane::severity::trace, query);
    analytics->send(query, async);
}

void Analytics::send(const QString& query, bool async)
{
    if (!pool_)
        return;
    const QPointer<QObject> self(this);
    // Every request runs on the pool, so that a synchronous event can stop
    // waiting for it.
    const auto pending = async ? nullptr : std::make_shared<PendingAnswers>(collectAddresses_.size());
    for (const QString& address : collectAddresses_) {
        orvane::http::HttpSimpleRequest request;
        request.url = (address + query).toStdString();
        request.headers = kHeaders;
        request.method = boost::beast::http::verb::get;
        request.version = 11;
        request.redirectPolicy = EventTransport::redirectPolicy();
        // Runs on a pool thread: it touches no member, only queues the log line.
        pool_->performRequest(request, true, [self, pending](const orvane::http::HttpSimpleResponse& response) {
            if (!EventTransport::succeeded(response)) {
                Base::Dispatch::executeInContextThread(self, [self, text = failureText(response)] {
                    static_cast<Analytics*>(self.data())->log_.write(orvane::severity::error, text);
                });
            }
            if (pending)
                pending->answered();
        });
    }
    if (pending)
        pending->waitAtMost(kSynchronousAnswerWait);
}

void Analytics::scheduleUserProperties(const QVariantMap& propertiesJson)
{
    if (Analytics* analytics = instance()) {
        for (auto it = propertiesJson.cbegin(); it != propertiesJson.cend(); ++it)
            analytics->scheduled_.insert(it.key(), it.value());
    }
}

} // namespace Feedback
