// Where the channels' redirects may go: each follows one only to an address
// its own rule takes. The feeds (no rule of their own) stay on https: an
// https feed sent to plain http on loopback ends as a failed download, and
// the collector standing there hears nothing. The usage events keep their
// rule (https, or plain http on this machine) on every hop: sent to plain
// http beyond loopback, they are refused before connecting (the
// *OnTheWire* suites run under strace, which fails on such a connection).
#include "Feedback/Analytics.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"

#include "support/app_log_file.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/qt/collector_fixture.h"
#include "support/qt/qt_wait.h"

#include <QTimer>

#include <functional>

namespace {

using Feedback::Analytics;

// nginx on loopback, plain and over TLS, answering /redirect/... with a 302.
class FeedbackChannelRedirects : public framory::test::CollectorTest {
protected:
    static void SetUpTestSuite()
    {
        CollectorTest::SetUpTestSuite();
        root = new framory::test::TempDir;
        plain = new framory::test::NginxFileServer(root->path().string(), "1m");
        secure = new framory::test::NginxFileServer(root->path().string(), "1m", &framory::test::trustedCertificates());
    }
    static void TearDownTestSuite()
    {
        delete secure;
        delete plain;
        delete root;
        CollectorTest::TearDownTestSuite();
    }

    static inline framory::test::TempDir* root = nullptr;
    static inline framory::test::NginxFileServer* plain = nullptr;
    static inline framory::test::NginxFileServer* secure = nullptr;
};

// A feed that fetched `address` once; true when the download failed (its
// timer then waits the failure's interval).
struct Feed {
    const char* name;
    std::function<bool(const QSharedPointer<orvane::http::HttpRequestsPool>&, const std::string& address)> failed;
};

void PrintTo(const Feed& f, std::ostream* out)
{
    *out << f.name;
}

// The feed's one timer, once started by the reply: its interval, or -1.
int replyInterval(QObject& feed, const char* timer)
{
    QTimer* waiting = feed.findChild<QTimer*>(QLatin1String(timer));
    waiting->stop();
    framory::test::waitFor([&] { return waiting->isActive(); }, 30000);
    return waiting->isActive() ? waiting->interval() : -1;
}

constexpr int kSixHours = 6 * 60 * 60 * 1000;

const Feed kFeeds[] = {
    {"MessageFeed",
     [](const auto& pool, const std::string& address) {
         Feedback::MessageCenter center(pool, {QString::fromStdString(address), QStringLiteral("slideshow"),
                                               QStringLiteral("2.0.1.1055"), QStringLiteral("linux-64"), 5});
         QMetaObject::invokeMethod(&center, "reload");
         return replyInterval(center, "reloadTimer") == kSixHours;
     }},
    {"NewsFeed",
     [](const auto& pool, const std::string& address) {
         Feedback::NewsCenter center(pool, QString::fromStdString(address));
         center.update();
         return replyInterval(center, "updateTimer") == kSixHours;
     }},
};

class FeedbackFeedRedirects : public FeedbackChannelRedirects, public testing::WithParamInterface<Feed> {};

TEST_P(FeedbackFeedRedirects, StayOnHttps)
{
    const std::size_t seen = collector->requests().size();
    const std::string downgrade =
        secure->url("/redirect/http/127.0.0.1:" + std::to_string(collector->port()) + "/feed");
    EXPECT_TRUE(GetParam().failed(pool, downgrade));
    EXPECT_TRUE(GetParam().failed(pool, plain->url("/redirect/http/127.0.0.1:" +
                                                   std::to_string(collector->port()) + "/feed")));
    EXPECT_EQ(collector->requests().size(), seen) << "a refused redirect reached its target";
}

INSTANTIATE_TEST_SUITE_P(Feeds, FeedbackFeedRedirects, testing::ValuesIn(kFeeds),
                         [](const testing::TestParamInfo<Feed>& info) { return std::string(info.param.name); });

class FeedbackAnalyticsRedirectsOnTheWire : public FeedbackChannelRedirects {
protected:
    void TearDown() override
    {
        destroy<Analytics>();
        Feedback::Links::reset(nullptr);
    }
};

TEST_F(FeedbackAnalyticsRedirectsOnTheWire, NeverFollowPlainHttpBeyondLoopback)
{
    for (const framory::test::NginxFileServer* server : {plain, secure}) {
        framory::test::AppLogFile log;
        auto links = std::make_unique<framory::test::TestLinks>();
        links->analytics = QString::fromStdString(server->url("/redirect/http/192.0.2.1"));
        Feedback::Links::reset(std::move(links));
        Base::SafeSingletonWithArgs<Analytics>::initialize(pool, QString(), QStringLiteral("client-1"),
                                                           QStringLiteral("Framory Test"), QStringLiteral("2.0.1"),
                                                           Analytics::Backends(Analytics::OrvaneBackend));
        Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
        ASSERT_TRUE(log.waitFor("request error: ", [] { QCoreApplication::processEvents(); })) << server->url("");
        EXPECT_NE(log.text().find("302"), std::string::npos) << log.text();
        destroy<Analytics>();
    }
}

} // namespace
