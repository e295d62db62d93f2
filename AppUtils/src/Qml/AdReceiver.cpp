// AppUtils::Qml::AdReceiver: advertisement banner view model.
#include "AppUtils/Qml/AdReceiver.h"

#include "Base/Qml/ImageProvider.h"
#include "Feedback/Advertisement.h"
#include "Feedback/Analytics.h"
#include "Feedback/WebLink.h"

#include <QUrl>

namespace AppUtils::Qml {
namespace {

const QString kCategory = QStringLiteral("Advertisement");

} // namespace

// The receiver connects to the advertisement service only if that service already exists when the
// receiver is built; a service created later is never connected to this receiver.
AdReceiver::AdReceiver(QObject* parent)
    : QObject(parent)
    , bannerProvider_(QSharedPointer<Base::Qml::ImageProvider>::create(Qt::IgnoreAspectRatio))
{
    qRegisterMetaType<AdReceiver*>("AppUtils::Qml::AdReceiver *");
    qRegisterMetaType<Feedback::Ad>("Feedback::Ad");
    if (auto* service = Feedback::Advertisement::instance())
        connect(service, &Feedback::Advertisement::retreived, this, &AdReceiver::onAdvertisementReceived);
}

AdReceiver::~AdReceiver() = default;

QQuickImageProvider* AdReceiver::bannerProvider() const
{
    return bannerProvider_.data();
}

QString AdReceiver::linkText(const QString& url, const QString& text)
{
    // The address and the text come from the network: neither may add markup.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

// An invalid ad is ignored and the previous advertisement_ is kept, so showAdvertisement still
// opens the last valid one.
void AdReceiver::onAdvertisementReceived(const Feedback::Ad& ad)
{
    if (!ad.valid)
        return;
    advertisement_ = ad;
    const QString text = linkText(ad.url, ad.text);
    // Without a banner, QML gets an empty image id. Otherwise the pixmap is stored in the provider
    // under ad.id first, so the id in the signal can already be resolved when QML asks for it.
    if (ad.banner.isNull()) {
        emit advertisementReceived(ad.url, text, QString());
    } else {
        bannerProvider_->updatePixmap(ad.id, ad.banner);
        emit advertisementReceived(ad.url, text, ad.id);
    }
    Feedback::Analytics::addEvent(kCategory, QStringLiteral("Show"), ad.id, boost::none, QVariantMap(), true);
}

// Before any valid ad has arrived this does nothing, and no click is counted.
void AdReceiver::showAdvertisement()
{
    if (!advertisement_.valid)
        return;
    Feedback::WebLink::open(advertisement_.url);
    Feedback::Analytics::addEvent(kCategory, QStringLiteral("Click"), advertisement_.id, boost::none, QVariantMap(),
                                  true);
}

// The guard means the signal fires only on a real change; the service's visibility then follows
// the new value.
void AdReceiver::setAdvertisementEnabled(bool enabled)
{
    if (enabled == advertisementEnabled_)
        return;
    advertisementEnabled_ = enabled;
    emit advertisementEnabledChanged();
    if (auto* service = Feedback::Advertisement::instance())
        service->setVisible(enabled);
}

} // namespace AppUtils::Qml
