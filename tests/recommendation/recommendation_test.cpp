// Recommendation statistics: the request address (base, "/vdr", the client
// parameters, their encoding), the base address rules, and the service's
// switch and failure log, against a python collector on loopback.
#include "Recommendation/RecommendationService.h"
#include "Recommendation/RequestPerformer.h"

#include "Base/Platform.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_records.h"

#include "support/app_log_file.h"
#include "support/nginx_file_server.h"
#include "support/qt/collector_fixture.h"

#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>
#include <vector>

using Recommendation::RequestPerformer;
using framory::test::EventCollector;

namespace {

// The key=value pairs of a query as they are written, sorted.
std::vector<std::string> pairs(const std::string& query)
{
    // Splits on every '&', keeping empty pieces. An empty query gives one empty piece, and "a&"
    // gives "a" and "". The loop runs while start <= size so that the last piece is taken; start =
    // size + 1 ends it. Sorting lets two queries compare equal regardless of parameter order, e.g.
    // "b=2&a=1" gives {"a=1", "b=2"}.
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        result.push_back(query.substr(start, end - start));
        start = end + 1;
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::string encoded(const QString& text)
{
    // Encodes everything but unreserved characters and !'()*, and encodes '~' as well. So ' '
    // becomes %20, '/' becomes %2F and '~' becomes %7E.
    return QUrl::toPercentEncoding(text, "!'()*", "~").toStdString();
}

class RecommendationStatistics : public framory::test::CollectorTest {
protected:
    void TearDown() override
    {
        qunsetenv("RECO_TEST_SERVER");
        Feedback::Links::reset(nullptr);
    }

    // A null testServer unsets RECO_TEST_SERVER, while an empty string sets it to empty;
    // BaseAddressRules treats these as separate cases. The linked address goes into fresh
    // TestLinks that replace the installed ones.
    static void configure(const char* testServer, const QString& linked)
    {
        if (testServer)
            qputenv("RECO_TEST_SERVER", testServer);
        else
            qunsetenv("RECO_TEST_SERVER");
        auto links = std::make_unique<framory::test::TestLinks>();
        links->recommendation = linked;
        Feedback::Links::reset(std::move(links));
    }

    std::unique_ptr<RequestPerformer> performer(const std::string& clientId = "client-1")
    {
        // Only the client id varies; the application name and version are fixed.
        return RequestPerformer::create(pool, clientId, "Framory", "2.0.1.1055");
    }

};

TEST_F(RecommendationStatistics, AddressIsTheTestServerVdrAndTheSixClientParameters)
{
    configure(collector->url().c_str(), QString());
    // The id holds a space, a slash, the characters the encoding leaves as they are and the one it
    // changes, so each rule shows in the address.
    const QString client = QStringLiteral("id with space/slash!'()*~");
    const auto made = performer(client.toStdString());
    ASSERT_TRUE(made);
    const std::string prefix = collector->url() + "/vdr?";
    // rfind(prefix, 0) == 0 checks that the address starts with the collector url followed by
    // "/vdr?".
    ASSERT_EQ(made->address().rfind(prefix, 0), 0u) << made->address();
    EXPECT_NE(made->address().find("cid=id%20with%20space%2Fslash!'()*%7E"), std::string::npos) << made->address();
    // The six client parameters are expected here; comparing sorted pairs leaves their order free.
    const std::vector<std::string> expected = pairs(
        "cid=" + encoded(client) + "&an=Framory&av=2.0.1.1055&_platform=linux-64&_os_name=linux&_os_version=" +
        encoded(Base::Platform::version()));
    EXPECT_EQ(pairs(made->address().substr(prefix.size())), expected);
}

TEST_F(RecommendationStatistics, BaseAddressRules)
{
    const QString linked = QString::fromStdString(collector->url("/linked"));
    struct Case {
        const char* testServer;   // null: unset
        QString linked;
        std::string base;         // "" : no performer
        int warnings;
    };
    // Each row gives a RECO_TEST_SERVER value, a linked address, the expected base and the number
    // of warnings. A loopback test server is used, and one elsewhere is ignored with a warning.
    // Without a test server, an https link is used and a plain http link is refused with a
    // warning. With nothing configured there is no performer and no warning.
    const Case cases[] = {
        {"", linked, collector->url("/linked"), 0},   // set but empty: the configured address
        {nullptr, linked, collector->url("/linked"), 0},
        {"https://reco.example.org", linked, collector->url("/linked"), 1},   // not loopback: ignored
        {"http://localhost:9/t", QString(), "http://localhost:9/t", 0},
        {nullptr, QStringLiteral("https://reco.example.org"), "https://reco.example.org", 0},
        {nullptr, QStringLiteral("http://reco.example.org"), "", 1},   // plain http beyond loopback
        {nullptr, QString(), "", 0},
    };
    for (const Case& c : cases) {
        // A fresh log per case, so the warnings are counted for that case alone.
        framory::test::AppLogFile log;
        configure(c.testServer, c.linked);
        const auto made = performer();
        const std::string address = made ? made->address() : std::string();
        if (c.base.empty())
            EXPECT_FALSE(made) << address;
        else
            EXPECT_EQ(address.rfind(c.base + "/vdr?", 0), 0u) << address;
        EXPECT_EQ(framory::test::occurrences(log.text(), "[warning] [Recommendation]"), c.warnings)
            << (c.testServer ? c.testServer : "unset") << " " << c.linked.toStdString();
    }
    configure(collector->url().c_str(), QString());
    // The test server is valid here, so the empty pool alone makes create return null.
    EXPECT_FALSE(RequestPerformer::create({}, "c", "a", "v")) << "no pool, no performer";
}

// Every redirect passes the address rule too: plain http beyond loopback is
// refused before connecting (the case runs under strace, which fails on such
// a connection).
class RecommendationRedirectsOnTheWire : public RecommendationStatistics {};

// The nginx redirect points at plain http on an address outside loopback. perform reports the 302
// as an http error instead of following it.
TEST_F(RecommendationRedirectsOnTheWire, PlainHttpBeyondLoopbackIsNeverFollowed)
{
    framory::test::TempDir root;
    const framory::test::NginxFileServer server(root.path().string(), "1m");
    configure(nullptr, QString::fromStdString(server.url("/redirect/http/192.0.2.1")));
    const auto made = performer();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->perform({{"e", "1"}}).error,
              boost::system::error_code(302, orvane::http::get_http_error_category()));
}

TEST_F(RecommendationStatistics, EventParametersFollowAndRepeatAClientKey)
{
    configure(collector->url().c_str(), QString());
    const auto made = performer();
    ASSERT_TRUE(made);
    // Counting earlier requests first lets waitForNewRequests return only the one this test sends.
    const std::size_t seen = collector->requests().size();
    // An event parameter named cid is appended after the client's own cid instead of replacing it,
    // so the target holds two.
    const orvane::http::HttpSimpleResponse answer = made->perform({{"cid", "event side"}, {"kind", "x"}});
    EXPECT_FALSE(answer.error) << answer.error.message();
    const auto requests = collector->waitForNewRequests(seen, 1);
    ASSERT_EQ(requests.size(), 1u);
    const std::string target = requests[0].target();
    EXPECT_EQ(framory::test::occurrences(target, "cid="), 2) << target;
    EXPECT_NE(target.find("&cid=event%20side"), std::string::npos) << target;
    EXPECT_EQ(target.rfind("/vdr?", 0), 0u) << target;

    const std::size_t again = collector->requests().size();
    EXPECT_FALSE(made->perform({}).error);
    const auto plain = collector->waitForNewRequests(again, 1);
    ASSERT_EQ(plain.size(), 1u);
    // Without event parameters, the collector url plus the request target equals the performer's
    // address exactly, with nothing appended.
    EXPECT_EQ(collector->url() + plain[0].target(), made->address()) << "no parameters: the address alone";
}

// An event whose only parameter is visit=<marker>, which tells the requests apart on the
// collector.
struct Visit : Recommendation::EventBase {
    std::string marker;
    explicit Visit(std::string m) : marker(std::move(m)) {}
    Recommendation::Parameters parameters() const override { return {{"visit", marker}}; }
};

// One process, one service: every step of its life in order.
TEST_F(RecommendationStatistics, ServiceSendsOnlyWhenSwitchedOnAndLogsFailures)
{
    // Before initialize, instance throws runtime_error with this exact text. The inner catch
    // checks the text and rethrows so that EXPECT_THROW sees the exception.
    EXPECT_THROW(
        {
            try {
                Recommendation::RecommendationService::instance();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Cannot get instance of uninitialized Recommendation Service");
                throw;
            }
        },
        std::runtime_error);

    // Points the service at a /fail path on the collector, so each send the service makes fails
    // and is logged.
    configure(collector->url("/fail").c_str(), QString());
    framory::test::AppLogFile log;
    auto& service = Recommendation::RecommendationService::initialize(pool, QStringLiteral("client-1"),
                                                                      QStringLiteral("Framory"),
                                                                      QStringLiteral("2.0.1.1055"));
    // A second initialize returns the existing service rather than a new one.
    EXPECT_EQ(&Recommendation::RecommendationService::initialize(pool, QStringLiteral("other"), {}, {}), &service);
    EXPECT_EQ(&Recommendation::RecommendationService::instance(), &service);
    ASSERT_NE(service.performer(), nullptr);
    EXPECT_FALSE(service.isStatisticsSendingEnabled()) << "off by default";

    const std::size_t seen = collector->requests().size();
    // Sent while the switch is off, so it must never reach the collector, as the count of two
    // below shows.
    service.sendEvent(Visit("while-off"));
    service.setStatisticsSendingEnabled(true);
    EXPECT_TRUE(QSettings().value(QStringLiteral("Settings/recoStatSendingEnabled")).toBool());
    service.sendEvent(Visit("while-on"));
    // The failure warning names the request address under the /fail path.
    ASSERT_TRUE(log.waitFor("[warning] [Recommendation] [RecommendationService] Recommendation service event "
                            "sending failed. Request to '" + collector->url("/fail/vdr?")));
    // A synchronous request after the asynchronous one: every earlier request has arrived.
    service.performer()->perform({{"visit", "barrier"}});
    // Exactly two new requests arrive, while-on and then the barrier; while-off never went out.
    const auto requests = collector->waitForNewRequests(seen, 2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].target().find("visit=while-on"), std::string::npos) << requests[0].target();
    EXPECT_NE(requests[1].target().find("visit=barrier"), std::string::npos) << requests[1].target();
    // The barrier goes straight through the performer, so the service logs only the while-on
    // failure.
    EXPECT_EQ(framory::test::occurrences(log.text(), "sending failed"), 1);
}

} // namespace
