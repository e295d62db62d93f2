// Feedback::Analytics: what the collector receives for each event (query,
// order, encoding, headers), the collectors chosen from the links, when
// addEvent returns, and the one log line of a failed request. Also the
// client id, read once per process.
#include "Feedback/Analytics.h"

#include "AnalyticsQuery.h"
#include "Feedback/EventTransport.h"
#include "Feedback/User.h"

#include "support/app_log_file.h"
#include "support/qt/collector_fixture.h"
#include "support/run_process.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

using Feedback::Analytics;
using framory::test::EventCollector;

namespace {

// Turns literal key/value pairs into a QVariantMap; a repeated key keeps its last value.
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(QLatin1String(key), value);
    return result;
}

// The observer sees every event with the scheduled properties merged in.
class FeedbackAnalyticsObserver : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The observer is static on Analytics, so it is set per test and cleared in TearDown
        // before this fixture, which the lambda captures, goes away.
        Analytics::setObserver([this](const Analytics::Event& event) { events.push_back(event); });
    }
    void TearDown() override
    {
        Analytics::setObserver({});
        destroy<Analytics>();
    }

    static void create()
    {
        // No request pool, an empty second argument and only the Orvane backend. No links are
        // installed, so collectAddresses stays empty.
        Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                           QStringLiteral("client"), QStringLiteral("Framory"),
                                                           QStringLiteral("2.0.1.1055"), Analytics::OrvaneBackend);
    }

    std::vector<Analytics::Event> events;
};

TEST_F(FeedbackAnalyticsObserver, NothingIsRecordedBeforeTheServiceExists)
{
    // Scheduled before the service exists, these properties are dropped rather than held for its
    // first event.
    Analytics::scheduleUserProperties(map({{"a", 1}}));
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
    EXPECT_TRUE(events.empty());

    create();
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].userProperties.isEmpty()) << "scheduled before the service existed";
    EXPECT_TRUE(Analytics::instance()->collectAddresses().isEmpty()) << "no link provider, no collector";
}

TEST_F(FeedbackAnalyticsObserver, EventsKeepTheirArgumentsAndScheduledPropertiesRideOnce)
{
    create();
    Analytics::scheduleUserProperties(map({{"a", 1}, {"b", 1}}));
    // The value 0 must arrive as a set optional, not as none, and the trailing false is stored as
    // the event's async flag.
    Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), QString(), 0, map({{"b", 2}}), false);
    // This second event carries no scheduled properties, because the first event used up the
    // schedule.
    Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), QString(), -3);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value, boost::optional<int>(0));
    EXPECT_FALSE(events[0].async);
    EXPECT_EQ(events[0].userProperties, map({{"a", 1}, {"b", 2}}));   // the event's own value wins
    EXPECT_EQ(events[1].value, boost::optional<int>(-3));
    EXPECT_TRUE(events[1].userProperties.isEmpty());
}

TEST(FeedbackAnalyticsQuery, CacheBusterKeepsTheSignOfTheCombinedDraws)
{
    struct Case {
        int first, second, z;
    };
    // Every row fits this rule: shift the first draw up 16 bits, keeping 32 bits, or it with the
    // second, and take the signed remainder by 65536. For example, 0x8000 and 1 make 0x80000001,
    // giving -65535, while 0x7FFF and 0xFFFF make 0x7FFFFFFF, giving 65535.
    const Case cases[] = {
        {0, 5, 5},
        {0x7FFF, 0xFFFF, 65535},
        {0x8000, 1, -65535},           // bit 15 of the first draw set: negative
        {0x8000, 0x10000, 0},          // ... unless the second's low 16 bits are 0
        {0x18000, 2, -65534},          // bits above 15 of the first draw drop out
        {0x12345, 0x7FFF0001, 1},      // the second's high bits only reach bits 16 and up
    };
    for (const Case& c : cases)
        EXPECT_EQ(Feedback::AnalyticsQuery::cacheBuster(c.first, c.second), c.z) << c.first << " " << c.second;
}

TEST(FeedbackEventTransport, EventsGoOutOverHttpsOrToLoopbackOnly)
{
    struct Case {
        const char* address;
        bool allowed;
        bool loopback;
    };
    // From the rows: https passes for any host, and http only for 127.x, localhost in any case, or
    // [::1]. An IPv4 address inside IPv6 is not loopback. Other schemes, an empty host or a
    // missing scheme are refused and count as no loopback either.
    const Case cases[] = {
        {"https://collect.example.org:8018", true, false},
        {"http://collect.example.org:8018", false, false},
        {"http://10.1.2.3", false, false},
        {"http://127.0.0.1:8018", true, true},
        {"http://127.3.4.5", true, true},
        {"https://localhost", true, true},
        {"http://LOCALHOST:1", true, true},
        {"http://[::1]:8018", true, true},
        {"http://[::ffff:10.0.0.1]", false, false},
        {"ftp://127.0.0.1", false, false},
        {"https://", false, false},
        {"", false, false},
        {"127.0.0.1:8018", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Feedback::EventTransport::isAllowedAddress(QLatin1String(c.address)), c.allowed) << c.address;
        EXPECT_EQ(Feedback::EventTransport::isLoopbackAddress(QLatin1String(c.address)), c.loopback) << c.address;
    }
}

// Against the python collector on loopback, started once for the program.
class FeedbackAnalyticsCollector : public framory::test::CollectorTest {
protected:
    // The service goes first, then the links and the pool it was made with.
    void TearDown() override
    {
        destroy<Analytics>();
        Feedback::Links::reset(nullptr);
        pool.reset();
    }

    // Collectors at `orvane` and `google` (paths on the collector, or whole
    // addresses when they have a scheme).
    void create(const QString& orvane, const QString& google = QString(),
                Analytics::Backends backends = Analytics::OrvaneBackend)
    {
        auto links = std::make_unique<framory::test::TestLinks>();
        links->analytics = address(orvane);
        links->analyticsGoogle = address(google);
        Feedback::Links::reset(std::move(links));
        // The client id, name and version given here are the cid, an and av fields that the query
        // test expects in its head.
        Base::SafeSingletonWithArgs<Analytics>::initialize(pool, QString(), QStringLiteral("client-1"),
                                                           QStringLiteral("Framory Test"),
                                                           QStringLiteral("2.0.1.1055/beta"), backends);
    }

    static QString address(const QString& pathOrAddress)
    {
        // An empty value stays empty, meaning no collector. An address with a scheme is used as it
        // is, so refused addresses can be tried.
        if (pathOrAddress.isEmpty() || pathOrAddress.contains(QLatin1String("://")))
            return pathOrAddress;
        return QString::fromStdString(collector->url(pathOrAddress.toStdString()));
    }

    // The target without its "&z=..." end; the z value in *z.
    static std::string withoutZ(const std::string& target, int* z)
    {
        // rfind takes the last "&z=". An "&" inside a field cannot match, because it is sent as
        // %26.
        const std::size_t at = target.rfind("&z=");
        if (at == std::string::npos)
            return target + " (no z)";
        *z = std::stoi(target.substr(at + 3));
        return target.substr(0, at);
    }

    // Runs pending Qt events. It is passed to log.waitFor so that the asynchronous request can
    // finish while the test waits.
    static void spin() { QCoreApplication::processEvents(); }

};

TEST_F(FeedbackAnalyticsCollector, QueryCarriesTheEventInOrderAndEncoded)
{
    create(QStringLiteral("/orvane"));
    struct Row {
        QVariantMap scheduled;
        const char* category;
        const char* action;
        const char* label;
        boost::optional<int> value;
        QVariantMap properties;
        const char* expected;   // after "/orvane/collect?v=1&tid=&cid=client-1&t=event&an=Framory%20Test&av=2.0.1.1055/beta"
    };
    // Traced from the rows: a space becomes %20 and ":" becomes %3A, and "~-._" stays as it is.
    // "/" stays plain in the av field of the head but is sent as %2F in a category. An empty label
    // leaves out el, a value of 0 still gives ev=0, and cprop holds the merged properties as
    // compact JSON, with the event's b=2 winning over the scheduled b=1.
    const Row rows[] = {
        {{}, "Make", "Start", "Preset: x", boost::none, {}, "&ec=Make&ea=Start&el=Preset%3A%20x"},
        {{}, "Update", "Failed", "", 0, {}, "&ec=Update&ea=Failed&ev=0"},
        {{}, "Update", "Failed", "", -3, {}, "&ec=Update&ea=Failed&ev=-3"},
        {map({{"a", 1}, {"b", 1}}), "Notification", "Clear Outdated", "", boost::none, map({{"b", 2}}),
         "&ec=Notification&ea=Clear%20Outdated&cprop=%7B%22a%22%3A1%2C%22b%22%3A2%7D"},
        {{}, "Notification", "Show", "", boost::none, {}, "&ec=Notification&ea=Show"},   // no cprop any more
        {{}, "a&b=c+d/\xC3\xA9", "~-._", "x#y", 7, map({{"k", "v w"}}),
         "&ec=a%26b%3Dc%2Bd%2F%C3%A9&ea=~-._&el=x%23y&ev=7&cprop=%7B%22k%22%3A%22v%20w%22%7D"},
    };
    const std::string head = "/orvane/collect?v=1&tid=&cid=client-1&t=event&an=Framory%20Test&av=2.0.1.1055/beta";
    for (const Row& row : rows) {
        // Counts the requests seen before this event, so waitForNewRequests returns only what this
        // event sent.
        const std::size_t seen = collector->requests().size();
        if (!row.scheduled.isEmpty())
            Analytics::scheduleUserProperties(row.scheduled);
        Analytics::addEvent(QString::fromUtf8(row.category), QString::fromUtf8(row.action),
                            QString::fromUtf8(row.label), row.value, row.properties, false);
        const auto requests = collector->waitForNewRequests(seen, 1);
        ASSERT_EQ(requests.size(), 1u) << row.expected;
        int z = 0;
        EXPECT_EQ(withoutZ(requests[0].target(), &z), head + row.expected);
        // The z value must stay within plus or minus 65535, the range the cacheBuster table spans.
        EXPECT_GE(z, -65535);
        EXPECT_LE(z, 65535);
    }
}

TEST_F(FeedbackAnalyticsCollector, RequestsCarryExactlyTheTwoHeaders)
{
    create(QStringLiteral("/orvane"));
    const std::size_t seen = collector->requests().size();
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"), QString(), boost::none, {}, false);
    const auto requests = collector->waitForNewRequests(seen, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line.substr(0, 4), "GET ");
    // The request line ends with the protocol, so this checks that HTTP/1.1 is used.
    EXPECT_EQ(requests[0].line.substr(requests[0].line.size() - 8), "HTTP/1.1");
    // Host, Accept and Accept-Encoding come from the HTTP layer for every request.
    std::vector<std::pair<std::string, std::string>> own;
    for (const auto& header : requests[0].headers) {
        // These three are skipped by name. Every other header is kept in arrival order, so the
        // comparison below also fixes the order of User-Agent and Cache-Control.
        if (header.first != "Host" && header.first != "Accept" && header.first != "Accept-Encoding")
            own.push_back(header);
    }
    const std::vector<std::pair<std::string, std::string>> expected{{"User-Agent", "orvane-analytics"},
                                                                    {"Cache-Control", "no-cache, no-store"}};
    EXPECT_EQ(own, expected);
}

TEST_F(FeedbackAnalyticsCollector, CacheBusterComesFromTwoDrawsOfTheSeededGenerator)
{
    create(QStringLiteral("/orvane"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Draws the two values the service should use, then reseeds with the same seed so that the
    // service's own two draws repeat them in the same order.
    qsrand(20261214);
    const int first = qrand();
    const int second = qrand();
    qsrand(20261214);
#pragma GCC diagnostic pop
    const std::size_t seen = collector->requests().size();
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"), QString(), boost::none, {}, false);
    const auto requests = collector->waitForNewRequests(seen, 1);
    ASSERT_EQ(requests.size(), 1u);
    int z = 0;
    withoutZ(requests[0].target(), &z);
    EXPECT_EQ(z, Feedback::AnalyticsQuery::cacheBuster(first, second));
}

TEST_F(FeedbackAnalyticsCollector, BothBackEndsGetEveryEvent)
{
    // With both backends chosen, collectAddresses lists the Orvane collector before Google's, each
    // with "/collect" appended.
    create(QStringLiteral("/orvane"), QStringLiteral("/google"), Analytics::OrvaneBackend | Analytics::GoogleBackend);
    EXPECT_EQ(Analytics::instance()->collectAddresses(),
              (QStringList{address(QStringLiteral("/orvane")) + QStringLiteral("/collect"),
                           address(QStringLiteral("/google")) + QStringLiteral("/collect")}));
    const std::size_t seen = collector->requests().size();
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"), QString(), boost::none, {}, false);
    const auto requests = collector->waitForNewRequests(seen, 2);
    ASSERT_EQ(requests.size(), 2u);
    // Sent at once, in list order; they may arrive in either.
    std::vector<std::string> paths;
    for (const auto& request : requests)
        paths.push_back(request.target().substr(0, request.target().find("/collect?v=1&")));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/google", "/orvane"}));
}

TEST_F(FeedbackAnalyticsCollector, CollectorsComeFromTheLinksAndPlainHttpOnlyToLoopback)
{
    struct Case {
        const char* orvane;
        const char* google;
        QStringList expected;
        int warnings;
    };
    const QString google = address(QStringLiteral("/google")) + QStringLiteral("/collect");
    const Case cases[] = {
        {"", "", {}, 0},
        {"http://10.1.2.3:8018", "/google", {google}, 1},
        {"https://collect.example.org:8018", "", {QStringLiteral("https://collect.example.org:8018/collect")}, 0},
        {"ftp://127.0.0.1", "http://collect.example.org", {}, 2},
    };
    for (const Case& c : cases) {
        // A fresh log per row, so the warning count covers only this row's service.
        framory::test::AppLogFile log;
        create(QLatin1String(c.orvane), QLatin1String(c.google), Analytics::OrvaneBackend | Analytics::GoogleBackend);
        EXPECT_EQ(Analytics::instance()->collectAddresses(), c.expected) << c.orvane;
        // Destroyed before the log is read, so that the next create in the loop makes a new
        // instance.
        destroy<Analytics>();
        EXPECT_EQ(framory::test::occurrences(log.text(), "[warning] [Feedback] [Analytics] collector refused"),
                  c.warnings)
            << c.orvane;
    }

    // Only the allowed collector is contacted.
    create(QStringLiteral("http://10.1.2.3:8018"), QStringLiteral("/google"),
           Analytics::OrvaneBackend | Analytics::GoogleBackend);
    const std::size_t seen = collector->requests().size();
    // Only the Google collector was kept, so exactly one request is expected, aimed at its path.
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"), QString(), boost::none, {}, false);
    const auto requests = collector->waitForNewRequests(seen, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target().rfind("/google/collect", 0), 0u);
}

TEST_F(FeedbackAnalyticsCollector, AsyncReturnsAtOnceSyncWaitsBoundedForTheAnswer)
{
    // Requests under "/hold" get no answer until release is called.
    create(QStringLiteral("/hold"));
    std::size_t seen = collector->requests().size();
    // The collector answers only when released: returning here proves the call did not wait.
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
    ASSERT_EQ(collector->waitForNewRequests(seen, 1).size(), 1u);
    collector->release();

    // A collector that accepts and never answers holds a synchronous event
    // 2 s; only a call that waits for the answer itself needs the watchdog.
    seen = collector->requests().size();
    // The promise is fulfilled when addEvent returns. If that takes 60 s, the watchdog releases
    // the collector so the test fails instead of hanging.
    std::promise<void> returned;
    std::atomic<bool> rescued{false};
    std::thread watchdog([&, done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
            rescued = true;
            collector->release();
        }
    });
    // Synchronous: the bounded wait must let this call return on its own, without the watchdog.
    Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Completed"), QString(), boost::none, {}, false);
    returned.set_value();
    watchdog.join();
    EXPECT_FALSE(rescued) << "a synchronous event waited for a collector that never answers";
    EXPECT_EQ(collector->waitForNewRequests(seen, 1).size(), 1u) << "the event was not sent";
    // Answers the held request when the watchdog has not already released it, so it is not left
    // unanswered.
    if (!rescued)
        collector->release();
}

TEST_F(FeedbackAnalyticsCollector, FailedRequestLeavesOneErrorLine)
{
    framory::test::AppLogFile log;
    // The asserts below expect "/fail" to answer with status 500 and the content "collector down".
    create(QStringLiteral("/fail"));
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));   // asynchronous, as the views send
    ASSERT_TRUE(log.waitFor("Content: collector down", spin));
    const std::string text = log.text();
    EXPECT_EQ(framory::test::occurrences(text, "request error: "), 1) << text;
    // The logged address begins with the collect path followed by v=1, the first query field.
    EXPECT_NE(text.find("[error] [Feedback] [Analytics] request error: Request to '" + collector->url("/fail/collect?v=1")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("500"), std::string::npos) << text;
}

// Runs in a child process only (FRAMORY_CLIENT_ID_CHILD names its settings
// folder): the client id is read once, whatever happens to the key later.
TEST(FeedbackUserChild, ReadsTheIdOncePerProcess)
{
    const QString folder = qEnvironmentVariable("FRAMORY_CLIENT_ID_CHILD");
    // Without the variable the test passes at once, so it does nothing in a normal run.
    if (folder.isEmpty())
        return;
    // With these organization and application names, QSettings() uses "Framory Test/services.conf"
    // under this folder, the file the parent reads back.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QCoreApplication::setOrganizationName(QStringLiteral("Framory Test"));
    QCoreApplication::setApplicationName(QStringLiteral("services"));
    const QString first = Feedback::User::identifier();
    // 36 characters is a UUID in its text form without braces.
    ASSERT_EQ(first.size(), 36);
    ASSERT_FALSE(QUuid::fromString(first).isNull());
    // Changing and then removing the stored key must not change the value already read in this
    // process.
    QSettings().setValue(QStringLiteral("Analytics/clientId"), QStringLiteral("changed"));
    EXPECT_EQ(Feedback::User::identifier(), first);
    QSettings().remove(QStringLiteral("Analytics/clientId"));
    EXPECT_EQ(Feedback::User::identifier(), first);
    QSettings().setValue(QStringLiteral("Analytics/clientId"), first);   // what the parent checks
}

TEST(FeedbackUser, ClientIdIsMadeOnceStoredAndKeptForTheProcess)
{
    const framory::test::TempDir dir;
    char self[4096] = {};
    // readlink does not add a terminating zero, so one byte of the zero-filled array is kept free
    // to end the path.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Reruns this same test program in a child process. The child gets the settings folder in its
    // environment, the offscreen Qt platform, and a filter that runs only the child test.
    const framory::test::ProcessResult child =
        framory::test::runProcess({"env", "FRAMORY_CLIENT_ID_CHILD=" + dir.path().string(), "QT_QPA_PLATFORM=offscreen",
                                   self, "--gtest_filter=FeedbackUserChild.*"});
    ASSERT_EQ(child.exitCode, 0) << child.output << child.errors;
    // The OK line shows that the child test ran rather than being filtered out.
    EXPECT_NE(child.output.find("[       OK ] FeedbackUserChild.ReadsTheIdOncePerProcess"), std::string::npos);
    const QSettings stored(QString::fromStdString(dir.file("Framory Test/services.conf")), QSettings::IniFormat);
    // The child wrote its id back, so a parseable UUID here shows the id was stored in the
    // settings file.
    EXPECT_FALSE(QUuid::fromString(stored.value(QStringLiteral("Analytics/clientId")).toString()).isNull());
}

} // namespace
