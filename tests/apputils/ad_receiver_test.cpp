// AppUtils::Qml::AdReceiver: the latest advertisement, its banner in the
// provider, the escaped link text, what a click opens and records, and the
// visibility handed to the service.
#include "AppUtils/Qml/AdReceiver.h"

#include "Feedback/Advertisement.h"
#include "Feedback/Analytics.h"
#include "orvane/http/http_context.h"
#include "support/qt/qt_print.h"
#include "support/qt/url_recorder.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

using AppUtils::Qml::AdReceiver;
using Feedback::Analytics;

namespace {

// Makes the receiver's protected slot reachable, as the service's signal does.
class Receiver : public AdReceiver {
public:
    using AdReceiver::onAdvertisementReceived;
};

// Builds a valid advertisement. The banner is only set when a valid colour is given, and the
// default QColor() is invalid, so leaving it out gives an ad with a null banner. The 40x10 image
// is filled with one colour, so any pixel read back, such as (0,0), shows which banner the
// provider holds.
Feedback::Ad ad(const QString& id, const QString& url, const QString& text, const QColor& banner = QColor())
{
    Feedback::Ad result;
    result.valid = true;
    result.id = id;
    result.url = url;
    result.text = text;
    if (banner.isValid()) {
        QImage image(40, 10, QImage::Format_ARGB32);
        image.fill(banner);
        result.banner = QPixmap::fromImage(image);
    }
    return result;
}

// Each test gets fresh Advertisement and Analytics singletons, which the receiver reaches through
// instance(). Every Analytics event is copied into events, so tests can count and inspect what was
// recorded.
class MarloAdReceiver : public testing::Test {
protected:
    void SetUp() override
    {
        // The context is a fixture member, so it is still alive when TearDown deletes the service
        // built on it.
        Base::SafeSingletonWithArgs<Feedback::Advertisement>::initialize(
            context, QStringLiteral("slideshow"), QStringLiteral("1.0"), QStringLiteral("https://ads.example.org"));
        // The request pool is null. Tests read events only through the observer below.
        Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                           QStringLiteral("c"), QStringLiteral("n"),
                                                           QStringLiteral("v"), Analytics::OrvaneBackend);
        // The observer captures this, so it must be cleared before the fixture is destroyed.
        Analytics::setObserver([this](const Analytics::Event& event) { events.push_back(event); });
    }
    void TearDown() override
    {
        // The observer is cleared before the singletons go, so no event raised during their
        // deletion can reach the lambda.
        Analytics::setObserver({});
        // Deleting both instances ends them before the next test's SetUp initializes them again.
        delete static_cast<QObject*>(Analytics::instance());
        delete static_cast<QObject*>(Feedback::Advertisement::instance());
    }

    // Asks the receiver's image provider for the banner stored under the id. A null pixmap becomes
    // an invalid QColor, so "nothing stored" is tested with isValid().
    QColor pixel(Receiver& receiver, const QString& id)
    {
        QSize size;
        const QPixmap pixmap = receiver.bannerProvider()->requestPixmap(id, &size, QSize());
        return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
    }

    orvane::http::HttpApplicationContext context;
    std::vector<Analytics::Event> events;
};

TEST_F(MarloAdReceiver, AdvertisementsReachTheViewThroughTheService)
{
    Receiver receiver;
    QSignalSpy received(&receiver, &AdReceiver::advertisementReceived);

    // Invalid ones change nothing.
    emit Feedback::Advertisement::instance()->retreived(Feedback::Ad());
    EXPECT_EQ(received.count(), 0);
    EXPECT_FALSE(receiver.advertisement().valid);

    // Without a banner: an empty id and nothing stored.
    emit Feedback::Advertisement::instance()->retreived(
        ad(QStringLiteral("a1"), QStringLiteral("https://example.org/x?a=1&b=2"), QStringLiteral("Try it")));
    // The signal carries three values: the url (0), the link markup (1) and the banner id (2).
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("https://example.org/x?a=1&b=2"));
    // In the href, the & of "a=1&b=2" becomes "a=1&amp;b=2". The text goes between the anchor
    // tags.
    EXPECT_EQ(received.at(0).at(1).toString(),
              QStringLiteral("<a href=\"https://example.org/x?a=1&amp;b=2\">Try it</a>"));
    EXPECT_EQ(received.at(0).at(2).toString(), QString());
    EXPECT_FALSE(pixel(receiver, QStringLiteral("a1")).isValid());
    // Receiving one valid ad records exactly one Show event, labelled with the ad's id, with no
    // value and sent async.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, QStringLiteral("Advertisement"));
    EXPECT_EQ(events[0].action, QStringLiteral("Show"));
    EXPECT_EQ(events[0].label, QStringLiteral("a1"));
    EXPECT_FALSE(events[0].value);
    EXPECT_TRUE(events[0].async);

    // With a banner: its id, and the provider serves it; the same id replaces it.
    receiver.onAdvertisementReceived(ad(QStringLiteral("b2"), QStringLiteral("https://example.org"),
                                        QStringLiteral("x"), Qt::red));
    EXPECT_EQ(received.at(1).at(2).toString(), QStringLiteral("b2"));
    EXPECT_EQ(pixel(receiver, QStringLiteral("b2")), QColor(Qt::red));
    // Same id, new colour: the provider now serves blue, so a repeated id replaces the stored
    // banner rather than keeping the first one.
    receiver.onAdvertisementReceived(ad(QStringLiteral("b2"), QStringLiteral("https://example.org"),
                                        QStringLiteral("x"), Qt::blue));
    EXPECT_EQ(pixel(receiver, QStringLiteral("b2")), QColor(Qt::blue));
    EXPECT_EQ(receiver.advertisement().id, QStringLiteral("b2"));
}

TEST_F(MarloAdReceiver, ClickOpensOnlyWebPagesOfAValidAdvertisement)
{
    // opened collects every URL the click asks to open.
    framory::test::UrlRecorder opened;
    Receiver receiver;
    // With no advertisement received yet, a click opens nothing and records nothing.
    receiver.showAdvertisement();
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_TRUE(events.empty());

    receiver.onAdvertisementReceived(
        ad(QStringLiteral("w"), QStringLiteral("https://example.org/offer"), QStringLiteral("Offer")));
    // Receiving the ad already logged a Show event. Clearing here leaves only what the click
    // records.
    events.clear();
    receiver.showAdvertisement();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl(QStringLiteral("https://example.org/offer")));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].action, QStringLiteral("Click"));
    EXPECT_EQ(events[0].label, QStringLiteral("w"));

    // Remote text and address can neither add markup nor open local things.
    QSignalSpy received(&receiver, &AdReceiver::advertisementReceived);
    // A local file, a script scheme, a non-web scheme, and a string that tries to close the href
    // attribute. Each is paired with markup as the ad's text.
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                               QStringLiteral("ftp://example.org/x"), QStringLiteral("\"><img src=x>")}) {
        SCOPED_TRACE(url.toStdString());
        opened.urls.clear();
        receiver.onAdvertisementReceived(ad(QStringLiteral("h"), url, QStringLiteral("<img src=x>")));
        // takeLast removes the newest emission, so each pass reads the markup from its own ad.
        const QString text = received.takeLast().at(1).toString();
        EXPECT_FALSE(text.contains(QLatin1String("<img"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("&lt;img src=x&gt;")));
        EXPECT_TRUE(text.startsWith(QLatin1String("<a href=\"")));
        // Exactly two quotes means only the href's own delimiters are left, so the quote inside
        // the last address must have been escaped.
        EXPECT_EQ(text.count(QLatin1Char('"')), 2);
        // The ad is valid, yet none of these addresses is opened.
        receiver.showAdvertisement();
        EXPECT_TRUE(opened.urls.isEmpty());
    }
}

TEST_F(MarloAdReceiver, EnabledFlagReachesTheServiceOnChangesOnly)
{
    Receiver receiver;
    auto* service = Feedback::Advertisement::instance();
    // The service starts visible, so a false value wrongly passed on would show up as false.
    service->setVisible(true);
    QSignalSpy changed(&receiver, &AdReceiver::advertisementEnabledChanged);

    // The receiver's flag is already false here. There is no signal, and the service keeps its
    // visibility.
    receiver.setAdvertisementEnabled(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(service->isVisible()); // not called

    // Only a real change emits, and the new value is passed to the service's visibility.
    receiver.setAdvertisementEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(service->isVisible());
    receiver.setAdvertisementEnabled(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(service->isVisible());
    // setProperty returns true only for a declared, writable property, so the flag is reachable
    // from QML by name.
    EXPECT_TRUE(receiver.setProperty("advertisementEnabled", true));
    EXPECT_TRUE(receiver.isAdvertisementEnabled());
}

} // namespace

