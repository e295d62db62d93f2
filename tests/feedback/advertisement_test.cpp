// Feedback::Advertisement against nginx serving the catalogue and banners,
// with an injected clock and run count: when a request passes the
// restrictions, how banners are fetched and cached, and what is delivered.
#include "Feedback/Advertisement.h"

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"

#include "support/app_log_file.h"
#include "support/file_contents.h"
#include "support/nginx_file_server.h"
#include "support/qt/service_fixture.h"

#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>

#include <vector>

using Feedback::Advertisement;

namespace {

// "main" and "other" share one banner; "nobanner" has none; "text" points at
// bytes that are no picture.
constexpr char kCatalogue[] = R"(<ads><group><app id="slideshow">
<place id="main"><ad rate="1" id="A"><url>https://a.test/a</url><text>Ä</text><bannerurl>BASE/banner.png</bannerurl></ad></place>
<place id="other"><ad rate="1" id="D"><url>https://a.test/d</url><text>D</text><bannerurl>BASE/banner.png</bannerurl></ad></place>
<place id="nobanner"><ad rate="1" id="B"><url>https://a.test/b</url><text>B</text></ad></place>
<place id="text"><ad rate="1" id="C"><url>https://a.test/c</url><text>C</text><bannerurl>BASE/banner.txt</bannerurl></ad></place>
</app></group></ads>)";

// Builds one temporary folder, nginx server and HTTP context for the whole suite. Each test makes
// the Advertisement singleton through create, and TearDown destroys it, so the next test
// initializes a fresh one.
class FeedbackAdvertisement : public framory::test::ServiceTest {
protected:
    static void SetUpTestSuite()
    {
        files = new framory::test::TempDir;
        server = new framory::test::NginxFileServer(files->path().string(), "1m");
        std::string catalogue = kCatalogue;
        // find starts from the beginning on each pass, and each replaced "BASE" is gone
        // afterwards, so the loop ends once every banner address points at this server.
        for (std::size_t at; (at = catalogue.find("BASE")) != std::string::npos;)
            catalogue.replace(at, 4, server->url(""));
        framory::test::writeFile(files->file("ads.xml"), catalogue);
        // A 24 by 8 picture; the delivery tests check this size on the decoded banner.
        QImage banner(24, 8, QImage::Format_RGB32);
        banner.fill(Qt::red);
        ASSERT_TRUE(banner.save(QString::fromStdString(files->file("banner.png")), "PNG"));
        // Fetched by the "text" place, whose delivered ad the tests expect to carry a null banner.
        framory::test::writeFile(files->file("banner.txt"), "not a picture");
        http = new orvane::http::HttpApplicationContext;
    }
    static void TearDownTestSuite()
    {
        // Freed in the reverse order of their creation in SetUpTestSuite.
        delete http;
        delete server;
        delete files;
    }
    void TearDown() override { destroy<Advertisement>(); }

    // The service over the catalogue at `path`, the restrictions reading `now` and `runs`.
    Advertisement& create(const std::string& path = "/ads.xml")
    {
        // The catalogue's places sit under the app id "slideshow", the same id passed here.
        Base::SafeSingletonWithArgs<Advertisement>::initialize(*http, QStringLiteral("slideshow"),
                                                               QStringLiteral("2.0.1.1055"),
                                                               QString::fromStdString(server->url(path)));
        Advertisement& service = *Advertisement::instance();
        // The lambdas capture this, so a test that changes now or runs after create changes what
        // the restrictions read on the next request.
        service.setEnvironment({[this] { return now; }, [this] { return runs; }});
        return service;
    }

    static bool waitReady(Advertisement& service)
    {
        QSignalSpy initialized(&service, &Advertisement::initialized);
        // QSignalSpy::wait returns false after 30 s without the signal, and callers turn that into
        // a failed assertion.
        return initialized.wait(30000);
    }

    // Lets every banner download end and its result arrive.
    static void settleBanners()
    {
        // The pool is drained first so that every download result has been posted before the event
        // queue is run.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Requests of `path` nginx answered so far (a barrier request first, so
    // that every earlier line is written).
    static int fetches(const std::string& path)
    {
        orvane::http::HttpDownloaderHelper(*http).DownloadPage(server->url("/barrier"), true);
        // The trailing space makes the count match the exact path only, so longer paths that begin
        // with it are not counted.
        return framory::test::occurrences(server->accessLog(), "GET " + path + " ");
    }

    // Warms the banner cache with "main", so later deliveries of it come at once.
    static void warm(Advertisement& service)
    {
        QSignalSpy delivered(&service, &Advertisement::retreived);
        service.retreiveIgnoringRestrictions(QStringLiteral("main"));
        // A cached banner is delivered during the call itself, so the count may already be 1;
        // otherwise the spy waits for the download.
        ASSERT_TRUE(delivered.count() == 1 || delivered.wait(30000));
    }

    static framory::test::TempDir* files;
    static framory::test::NginxFileServer* server;
    static orvane::http::HttpApplicationContext* http;
    // Default clock and run count for each test. Run 3 is the lowest count at which the visible
    // restriction cases deliver.
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(12, 0));
    int runs = 3;
};

framory::test::TempDir* FeedbackAdvertisement::files = nullptr;
framory::test::NginxFileServer* FeedbackAdvertisement::server = nullptr;
orvane::http::HttpApplicationContext* FeedbackAdvertisement::http = nullptr;

// One row of the restriction table. runs and visible are set before the calls, and each call pairs
// its offset from the start with whether it must deliver.
struct Restriction {
    const char* name;
    int runs;
    bool visible;
    std::vector<std::pair<int, bool>> calls;   // seconds after the start, delivered
};

// Lets gtest print a parameter by its name.
void PrintTo(const Restriction& r, std::ostream* out) { *out << r.name; }

class FeedbackAdvertisementRestrictions : public FeedbackAdvertisement,
                                          public testing::WithParamInterface<Restriction> {};

TEST_P(FeedbackAdvertisementRestrictions, RequestsFollowRunCountAndInterval)
{
    Advertisement& service = create();
    ASSERT_TRUE(waitReady(service));
    // Warming fills the cache, so every later delivery happens inside retreive and the spy count
    // right after the call is final.
    warm(service);
    // Set after warm, which ignores the restrictions, so the run count affects only the calls
    // below.
    runs = GetParam().runs;
    service.setVisible(GetParam().visible);
    const QDateTime start = now;
    for (const auto& [seconds, delivered] : GetParam().calls) {
        now = start.addSecs(seconds);
        QSignalSpy spy(&service, &Advertisement::retreived);
        service.retreive(QStringLiteral("main"));   // from the cache: delivered at once or never
        EXPECT_EQ(spy.count(), delivered ? 1 : 0) << "at " << seconds << " s";
    }
}

// Traced through ThirdRunVisible: delivered at 0, refused at 30, delivered at 31, refused at 61.
// The refused call at 30 did not restart the wait, and 61 is only 30 s after 31, so a visible
// service needs more than 30 s since the last delivery. From the tenth run while hidden, the gap
// is more than 180 s. Run 2, or hidden before run 10, delivers nothing.
INSTANTIATE_TEST_SUITE_P(
    Feedback, FeedbackAdvertisementRestrictions,
    testing::Values(Restriction{"SecondRun", 2, true, {{0, false}, {100, false}}},
                    Restriction{"ThirdRunVisible", 3, true, {{0, true}, {30, false}, {31, true}, {61, false}}},
                    Restriction{"HiddenBeforeTenthRun", 9, false, {{0, false}, {1000, false}}},
                    Restriction{"HiddenFromTenthRun", 10, false, {{0, true}, {180, false}, {181, true}}}),
    [](const testing::TestParamInfo<Restriction>& info) { return std::string(info.param.name); });

TEST_F(FeedbackAdvertisement, RequestBeforeTheCatalogueDeliversNothingButStartsTheInterval)
{
    Advertisement& service = create();
    QSignalSpy delivered(&service, &Advertisement::retreived);
    service.retreive(QStringLiteral("main"));   // the catalogue's answer is still queued
    ASSERT_TRUE(waitReady(service));
    settleBanners();
    EXPECT_EQ(delivered.count(), 0);

    // The first request delivered nothing, yet 30 s later it still holds this one back; only 31 s
    // after it does a request pass.
    now = now.addSecs(30);
    service.retreive(QStringLiteral("main"));
    settleBanners();
    EXPECT_EQ(delivered.count(), 0) << "within the interval of the first request";

    now = now.addSecs(1);
    service.retreive(QStringLiteral("main"));
    // The banner was never fetched before, so this delivery may wait for its download.
    ASSERT_TRUE(delivered.count() == 1 || delivered.wait(30000));
}

TEST_F(FeedbackAdvertisement, BannerIsFetchedOnceThenServedFromTheCache)
{
    Advertisement& service = create();
    ASSERT_TRUE(waitReady(service));
    // Counted after the catalogue is ready, so only banner requests made by this test add to the
    // difference.
    const int before = fetches("/banner.png");
    QSignalSpy delivered(&service, &Advertisement::retreived);
    service.retreiveIgnoringRestrictions(QStringLiteral("main"));
    EXPECT_EQ(delivered.count(), 0) << "the first delivery waits for the banner";
    ASSERT_TRUE(delivered.wait(30000));
    service.retreiveIgnoringRestrictions(QStringLiteral("other"));   // the same banner address
    ASSERT_EQ(delivered.count(), 2) << "the second comes at once";
    EXPECT_EQ(fetches("/banner.png") - before, 1);

    // Each retreived emission carries the Feedback::Ad as its first argument, stored in a
    // QVariant.
    const auto first = delivered.at(0).at(0).value<Feedback::Ad>();
    const auto second = delivered.at(1).at(0).value<Feedback::Ad>();
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.id, QStringLiteral("A"));
    EXPECT_EQ(first.url, QStringLiteral("https://a.test/a"));
    // The catalogue's non-ASCII text arrives unchanged.
    EXPECT_EQ(first.text, QStringLiteral("Ä"));
    EXPECT_EQ(first.banner.size(), QSize(24, 8));
    EXPECT_EQ(second.id, QStringLiteral("D"));
    EXPECT_EQ(second.banner.size(), QSize(24, 8));
}

TEST_F(FeedbackAdvertisement, WithoutBannerNothingIsDeliveredAndOtherBytesGiveANullBanner)
{
    Advertisement& service = create();
    ASSERT_TRUE(waitReady(service));
    QSignalSpy delivered(&service, &Advertisement::retreived);
    service.retreiveIgnoringRestrictions(QStringLiteral("nobanner"));
    // Asked twice, to show that a repeated request for a place without a banner still delivers
    // nothing.
    service.retreiveIgnoringRestrictions(QStringLiteral("nobanner"));
    settleBanners();
    EXPECT_EQ(delivered.count(), 0);

    // The banner bytes are fetched but give no picture; the ad is still delivered and marked
    // valid.
    service.retreiveIgnoringRestrictions(QStringLiteral("text"));
    ASSERT_TRUE(delivered.wait(30000));
    const auto ad = delivered.at(0).at(0).value<Feedback::Ad>();
    EXPECT_EQ(ad.id, QStringLiteral("C"));
    EXPECT_TRUE(ad.valid);
    EXPECT_TRUE(ad.banner.isNull());

    // A default Ad is invalid with every field empty; the valid flag is what sets it apart from a
    // real ad whose banner is null.
    const Feedback::Ad none;
    EXPECT_FALSE(none.valid);
    EXPECT_TRUE(none.id.isEmpty() && none.url.isEmpty() && none.text.isEmpty() && none.banner.isNull());
}

TEST_F(FeedbackAdvertisement, DisabledRequestsNothingButTheUnrestrictedCallFillsTheCache)
{
    Advertisement& service = create();
    ASSERT_TRUE(waitReady(service));
    QSignalSpy delivered(&service, &Advertisement::retreived);
    service.setEnabled(false);
    const int before = fetches("/banner.png");
    service.retreive(QStringLiteral("main"));
    settleBanners();
    EXPECT_EQ(fetches("/banner.png"), before);

    // While disabled, the unrestricted call still downloads the banner but delivers nothing.
    service.retreiveIgnoringRestrictions(QStringLiteral("main"));
    settleBanners();
    EXPECT_EQ(delivered.count(), 0);
    EXPECT_EQ(fetches("/banner.png") - before, 1);

    service.setEnabled(true);
    // Once re-enabled, the cached banner lets this delivery happen inside the call, with no new
    // fetch.
    service.retreiveIgnoringRestrictions(QStringLiteral("main"));
    EXPECT_EQ(delivered.count(), 1) << "from the cache the disabled call filled";
}

TEST_F(FeedbackAdvertisement, WithoutAddressNothingIsFetchedAndSwitchesNotifyOnChangeOnly)
{
    // With an empty catalogue address the service never signals initialized and requests nothing.
    Base::SafeSingletonWithArgs<Advertisement>::initialize(*http, QStringLiteral("slideshow"),
                                                           QStringLiteral("2.0.1.1055"), QString());
    Advertisement& service = *Advertisement::instance();
    // 100 runs, well past every run limit in the restriction table.
    service.setEnvironment({[this] { return now; }, [] { return 100; }});
    QSignalSpy retreived(&service, &Advertisement::retreived);
    QSignalSpy initialized(&service, &Advertisement::initialized);
    QSignalSpy visible(&service, &Advertisement::visibleChanged);
    QSignalSpy enabled(&service, &Advertisement::adEnabledChanged);
    service.retreive();
    service.retreiveIgnoringRestrictions(QStringLiteral("main"));
    settleBanners();
    EXPECT_EQ(retreived.count(), 0);
    EXPECT_EQ(initialized.count(), 0);

    // The counts below show that the service starts visible and enabled: setVisible(true) changes
    // nothing, the first false emits once and the second false emits nothing, and
    // setEnabled(false) emits once.
    service.setVisible(true);
    service.setVisible(false);
    service.setVisible(false);
    service.setEnabled(false);
    EXPECT_FALSE(service.isVisible());
    EXPECT_FALSE(service.isEnabled());
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(enabled.count(), 1);
}

} // namespace
