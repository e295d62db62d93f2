// Feedback::Advertisement: the restrictions, the catalogue and the banners.
#include "Feedback/Advertisement.h"

#include "Base/Dispatch.h"
#include "Base/Platform.h"
#include "Feedback/RunLogger.h"
#include "orvane/advertisement/provider.h"
#include "orvane/http/address_rules.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QSharedPointer>
#include <QtConcurrent>

#include <vector>

namespace Feedback {
namespace {

// Runs below this one request no advertisement at all.
constexpr int kFirstRun = 3;
// While the banner is not visible, runs below this one request nothing either.
constexpr int kFirstHiddenRun = 10;
// The least gap between two requests, in seconds, while visible and while hidden.
constexpr qint64 kVisibleIntervalSeconds = 30;
constexpr qint64 kHiddenIntervalSeconds = 180;
// Larger pictures are not decoded (the banner stays null): a few bytes of a
// compressed picture can claim gigabytes of pixels.
constexpr qint64 kMaxBannerPixels = 4096 * 4096;

using Instance = boost::shared_ptr<orvane::advertisement::instance>;

// Filled on a pool thread and read in internalRetreived; ok is set only after a successful
// download, and bytes then holds the body.
struct BannerResult {
    bool ok = false;
    Instance ad;
    QSharedPointer<std::vector<char>> bytes;
};

// On a pool thread: touches only its own copies.
BannerResult fetchBanner(const orvane::http::HttpApplicationContext& context, const Instance& ad)
{
    BannerResult result;
    result.ad = ad;
    try {
        // Without a banner address ok stays false, so internalRetreived emits nothing for this
        // advertisement.
        if (ad->banner_url().empty())
            return result;
        orvane::http::HttpSimpleRequest request;
        request.url = ad->banner_url();
        // The catalogue names the address: its redirects stay on https.
        request.redirectPolicy = orvane::http::redirectsPassing(orvane::http::httpsOnly);
        orvane::http::HttpDownloaderHelper page(context);
        if (!page.DownloadPage(request))
            return result;
        result.ok = true;
        // The body is copied into shared storage, so it outlives the helper and travels back to
        // the watcher inside the result.
        result.bytes = QSharedPointer<std::vector<char>>::create(page.content().begin(), page.content().end());
    } catch (...) {
    }
    return result;
}

QPixmap decodeBanner(const std::vector<char>& bytes)
{
    // fromRawData does not copy: data points into bytes, which outlives it here.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The reader reads only the header. An unknown size fails isValid, and the picture is then
    // decoded anyway. Example: 5000 x 5000 = 25,000,000 pixels exceeds 16,777,216 and gives a null
    // pixmap.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxBannerPixels)
        return QPixmap();
    // Bytes that do not decode give a null pixmap.
    return QPixmap::fromImage(QImage::fromData(data));
}

Ad makeAd(const orvane::advertisement::instance& ad, const QPixmap& banner)
{
    Ad result;
    result.valid = true;
    result.id = QString::fromStdString(ad.id());
    result.url = QString::fromStdString(ad.url());
    result.text = QString::fromStdWString(ad.text());
    result.banner = banner;
    return result;
}

} // namespace

Advertisement::Advertisement(orvane::http::HttpApplicationContext& context, const QString& applicationId,
                             const QString& version, const QString& address)
    : context_(context),
      environment_{[] { return QDateTime::currentDateTime(); }, [] { return RunLogger::runCount(); }}
{
    // Not configured: no catalogue, and no connection.
    if (address.isEmpty())
        return;
    // The system locale name "de_DE" gives language "de" and region "DE"; a name without "_"
    // leaves the region empty.
    const QStringList locale = QLocale::system().name().split(QLatin1Char('_'), Qt::KeepEmptyParts);
    const QString language = locale.value(0);
    const QString region = locale.size() >= 2 ? locale.at(1) : QString();
    orvane::advertisement::provider::get_async(
        context_, address.toStdString(), applicationId.toStdString(), Base::Platform::platform().toStdString(),
        version.toStdString(), region.toStdString(), language.toStdString(),
        Base::Dispatch::executableInContextThread(
            this, [this](orvane::advertisement::provider::State state,
                         const boost::shared_ptr<orvane::advertisement::provider>& provider) {
                processAdvertisment(state, provider);
            }));
}

void Advertisement::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit adEnabledChanged();
}

void Advertisement::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void Advertisement::setEnvironment(Environment environment)
{
    environment_ = std::move(environment);
}

void Advertisement::processAdvertisment(int state, const boost::shared_ptr<orvane::advertisement::provider>& provider)
{
    // Any state but Ready, or a null provider, is ignored: provider_ stays unset, and
    // retreiveIgnoringRestrictions then returns at once.
    if (state != orvane::advertisement::provider::Ready || !provider)
        return;
    provider_ = provider;
    emit initialized();
}

void Advertisement::retreive(const QString& context)
{
    if (!enabled_)
        return;
    // Example: run 5 requests only while visible; run 12 requests while hidden too, at most once
    // every 180 seconds.
    const int runs = environment_.runCount();
    if (runs < kFirstRun)
        return;
    if (!visible_ && runs < kFirstHiddenRun)
        return;
    const qint64 interval = visible_ ? kVisibleIntervalSeconds : kHiddenIntervalSeconds;
    const QDateTime now = environment_.now();
    // Stored before the request: a request that delivers nothing still counts.
    if (lastRequest_.isValid() && lastRequest_.secsTo(now) <= interval)
        return;
    lastRequest_ = now;
    retreiveIgnoringRestrictions(context);
}

void Advertisement::retreiveIgnoringRestrictions(const QString& context)
{
    if (!provider_)
        return;
    const Instance ad = provider_->advertise(context.toStdString());
    if (!ad)
        return;
    const QString bannerUrl = QString::fromStdString(ad->banner_url());
    const auto cached = bannerCache_.constFind(bannerUrl);
    // A known banner address, including one cached with a null pixmap, emits at once without
    // downloading.
    if (cached != bannerCache_.cend()) {
        if (enabled_)
            emit retreived(makeAd(*ad, *cached));
        return;
    }
    // Parented to this object; internalRetreived schedules its deletion once the task has
    // finished.
    auto* watcher = new QFutureWatcher<BannerResult>(this);
    connect(watcher, &QFutureWatcher<BannerResult>::finished, this, &Advertisement::internalRetreived);
    // The context and the ad are copied into the task, so the pool thread touches no member.
    watcher->setFuture(QtConcurrent::run([context = orvane::http::HttpApplicationContext(context_), ad] {
        return fetchBanner(context, ad);
    }));
}

void Advertisement::internalRetreived()
{
    // Only the watchers connected above reach this slot, so the sender is always one of them.
    auto* watcher = static_cast<QFutureWatcher<BannerResult>*>(sender());
    const BannerResult result = watcher->result();
    watcher->deleteLater();
    // Failures are not cached, so a later request for the same banner downloads it again.
    if (!result.ok || !result.ad)
        return;
    const QPixmap banner = result.bytes && !result.bytes->empty() ? decodeBanner(*result.bytes) : QPixmap();
    // A null banner is kept too: the same bytes would not decode next time either.
    bannerCache_.insert(QString::fromStdString(result.ad->banner_url()), banner);
    // Checked again, because the object may have been disabled while the download ran.
    if (enabled_)
        emit retreived(makeAd(*result.ad, banner));
}

} // namespace Feedback
