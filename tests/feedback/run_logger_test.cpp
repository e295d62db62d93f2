// Feedback::RunLogger: run count and version in the settings, the run events,
// and when the thanks page opens.
#include "Feedback/RunLogger.h"

#include "Agreement/Manager.h"
#include "Base/Platform.h"
#include "Feedback/Analytics.h"

#include "support/qt/service_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTimer>

#include <vector>

using Feedback::Analytics;
using Feedback::RunLogger;
using framory::test::TestLinks;
using framory::test::UrlRecorder;

namespace {

// The thanks address the fixture's TestLinks hands out; tests compare the opened URLs with it.
constexpr char kThanks[] = "https://www.example.org/thanks-for-installing";

// For each test, Analytics and Agreement::Manager exist, every event is gathered into events, and
// Links is replaced by TestLinks with the thanks address set to kThanks. TearDown undoes each
// step.
class FeedbackRunLogger : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                           QStringLiteral("c"), QStringLiteral("n"),
                                                           QStringLiteral("v"), Analytics::OrvaneBackend);
        // The observer captures this and is removed in TearDown, before the fixture goes away.
        Analytics::setObserver([this](const Analytics::Event& event) { events.push_back(event); });
        Base::SafeSingletonWithArgs<Agreement::Manager>::initialize(QStringLiteral("framory"), QStringLiteral("eula"));
        auto links = std::make_unique<TestLinks>();
        links->thanks = QString::fromLatin1(kThanks);
        Feedback::Links::reset(std::move(links));
    }
    void TearDown() override
    {
        Feedback::Links::reset(nullptr);
        Analytics::setObserver({});
        destroy<Analytics>();
        destroy<Agreement::Manager>();
        // Tests set the agreement answer in the environment; clearing it keeps a later test's
        // validate() from seeing this test's answer.
        qunsetenv("FRAMORY_AGREEMENT_ANSWER");
    }

    // Writes through a fresh default QSettings, the same store the tests read back with
    // QSettings().
    static void store(const char* key, const QVariant& value) { QSettings().setValue(QLatin1String(key), value); }
    // Marks the agreement as accepted by writing true under the manager's key, without calling
    // validate().
    static void acceptAgreement() { QSettings().setValue(Agreement::Manager::instance()->agreemeentKey(), true); }

    // Runs the event loop until a moment later than the thanks page's delay:
    // timers fire in the order they expire, so a page due after initialize
    // has opened by then.
    void runPastThanksDelay()
    {
        QEventLoop loop;
        // 1200 ms is 200 ms past the one-second delay after which the page opens.
        QTimer::singleShot(1200, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Returns the first gathered event with this action, or null. The pointer points into events,
    // so it is no longer valid once events grows.
    const Analytics::Event* event(const char* action) const
    {
        for (const Analytics::Event& e : events) {
            if (e.action == QLatin1String(action))
                return &e;
        }
        return nullptr;
    }

    std::vector<Analytics::Event> events;
    // Tests read the opened addresses from recorder.urls.
    UrlRecorder recorder;
};

TEST_F(FeedbackRunLogger, FirstRunSendsTheRunEventsAndCountsTheRun)
{
    // The second argument asks for the run events; with it, a first run yields four events.
    RunLogger::initialize(true, true);

    // Run, Platform, Resolution and LogicalDPI, in that order, as checked at the end.
    ASSERT_EQ(events.size(), 4u);
    const Analytics::Event* run = event("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->category, QStringLiteral("Application"));
    EXPECT_EQ(run->label, QStringLiteral("First"));
    // The value is the count before this run, 0 on a first run; the count stored afterwards is 1.
    EXPECT_EQ(run->value, boost::optional<int>(0));
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // start_day and start_year come from the UTC date, for example day 32 and the year for 1
    // February.
    EXPECT_EQ(run->userProperties.value(QStringLiteral("start_day")).toInt(), today.dayOfYear());
    EXPECT_EQ(run->userProperties.value(QStringLiteral("start_year")).toInt(), today.year());
    EXPECT_EQ(run->userProperties.value(QStringLiteral("affiliate")).toString(), QLatin1String(framory::test::kAffiliate));

    const Analytics::Event* platform = event("Platform");
    ASSERT_NE(platform, nullptr);
    // The label joins the platform and its version with "-"; both also travel as separate user
    // properties.
    EXPECT_EQ(platform->label, QStringLiteral("linux-64-") + Base::Platform::version());
    EXPECT_EQ(platform->userProperties.value(QStringLiteral("platform")).toString(), QStringLiteral("linux-64"));
    EXPECT_EQ(platform->userProperties.value(QStringLiteral("platform_version")).toString(), Base::Platform::version());
    EXPECT_FALSE(platform->userProperties.contains(QStringLiteral("affiliate")));   // rode on the run event only
    // The offscreen platform's one screen.
    ASSERT_NE(event("Resolution"), nullptr);
    EXPECT_EQ(event("Resolution")->label, QStringLiteral("800x600"));
    EXPECT_FALSE(event("Resolution")->value);
    ASSERT_NE(event("LogicalDPI"), nullptr);
    EXPECT_EQ(event("LogicalDPI")->label, QStringLiteral("100"));   // a whole number: no decimal point
    EXPECT_EQ(events[0].action, QStringLiteral("Run"));
    EXPECT_EQ(events[3].action, QStringLiteral("LogicalDPI"));

    // The run count is written even on a first run, and lastVersion takes the application version
    // the tests run under.
    EXPECT_EQ(QSettings().value(QStringLiteral("Notification/runCount")).toInt(), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("Notification/lastVersion")).toString(), QStringLiteral("2.0.1.1055"));
    EXPECT_EQ(RunLogger::runCount(), 1);
}

// A stored run count, with the label and value expected on the Run event and the count expected
// afterwards.
struct BucketCase {
    int stored;
    const char* label;
    int value;
    int written;
};

// Names each case by its stored count in test names and failure output.
void PrintTo(const BucketCase& c, std::ostream* out) { *out << c.stored; }

class FeedbackRunLoggerBuckets : public FeedbackRunLogger, public testing::WithParamInterface<BucketCase> {};

TEST_P(FeedbackRunLoggerBuckets, LabelTheStoredCount)
{
    store("Notification/runCount", GetParam().stored);
    RunLogger::initialize(false, true);
    const Analytics::Event* run = event("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->label, QLatin1String(GetParam().label));
    EXPECT_EQ(run->value, boost::optional<int>(GetParam().value));
    // start_day is only sent on a first run, that is when the stored count is below 1; -5 counts
    // as a first run.
    EXPECT_EQ(run->userProperties.contains(QStringLiteral("start_day")), GetParam().stored < 1);
    // The count written afterwards is one more than the stored count, or 1 when the stored count
    // was below 1.
    EXPECT_EQ(QSettings().value(QStringLiteral("Notification/runCount")).toInt(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Feedback, FeedbackRunLoggerBuckets,
                         testing::Values(BucketCase{-5, "First", 0, 1}, BucketCase{9, "Less than 10", 9, 10},
                                         BucketCase{10, "Less than 100", 10, 11},
                                         BucketCase{99, "Less than 100", 99, 100},
                                         BucketCase{100, "More than 100", 100, 101}));

TEST_F(FeedbackRunLogger, NoEventsWhenAskedForNone)
{
    // Without events the run is still counted: nothing stored becomes 1.
    RunLogger::initialize(false, false);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(QSettings().value(QStringLiteral("Notification/runCount")).toInt(), 1);
}

// The version stored by an earlier run, the version running now, and whether the thanks page
// should open.
struct ThanksCase {
    const char* lastVersion;
    const char* currentVersion;
    bool opens;
};

void PrintTo(const ThanksCase& c, std::ostream* out) { *out << c.lastVersion << " -> " << c.currentVersion; }

class FeedbackRunLoggerThanks : public FeedbackRunLogger, public testing::WithParamInterface<ThanksCase> {};

TEST_P(FeedbackRunLoggerThanks, OpensAfterAnUpgradeOnceTheAgreementIsAccepted)
{
    // The agreement is accepted beforehand, so only the two versions decide.
    acceptAgreement();
    store("Notification/lastVersion", QString::fromLatin1(GetParam().lastVersion));
    // The current version comes from the application version; lastVersion stands for what the
    // previous run stored.
    QCoreApplication::setApplicationVersion(QString::fromLatin1(GetParam().currentVersion));
    RunLogger::initialize(true, false);
    EXPECT_TRUE(recorder.urls.isEmpty()) << "opens a second later, not at once";
    runPastThanksDelay();
    if (GetParam().opens) {
        ASSERT_EQ(recorder.urls.size(), 1);
        EXPECT_EQ(recorder.urls[0], QUrl(QString::fromLatin1(kThanks)));
    } else {
        // An equal or older current version opens nothing, even after the delay.
        EXPECT_TRUE(recorder.urls.isEmpty());
    }
}

// Versions compare by their numbers, not as texts (mended: as texts,
// 9.0.0.0 -> 10.0.0.0 opened nothing and 10.0.0.0 -> 9.0.0.0 opened the page).
INSTANTIATE_TEST_SUITE_P(Feedback, FeedbackRunLoggerThanks,
                         testing::Values(ThanksCase{"1.9.0.100", "2.0.1.1055", true},
                                         ThanksCase{"2.0.1.1055", "2.0.1.1055", false},
                                         ThanksCase{"2.0.1.999", "2.0.1.1055", true},
                                         ThanksCase{"9.0.0.0", "10.0.0.0", true},
                                         ThanksCase{"10.0.0.0", "9.0.0.0", false}));

TEST_F(FeedbackRunLogger, ThanksPageFollowsTheAgreementOnAFirstRun)
{
    // The agreement is not yet accepted on this first run, so nothing opens after the delay.
    RunLogger::initialize(true, false);
    runPastThanksDelay();
    EXPECT_TRUE(recorder.urls.isEmpty()) << "not before the agreement is accepted";

    // validate() takes its answer from this variable; once it accepts, the page opens after
    // another delay.
    qputenv("FRAMORY_AGREEMENT_ANSWER", "accept");
    ASSERT_TRUE(Agreement::Manager::instance()->validate());
    runPastThanksDelay();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl(QString::fromLatin1(kThanks)));
}

TEST_F(FeedbackRunLogger, DeclinedAgreementNeverOpensTheThanksPage)
{
    // A declined agreement leaves the scheduled page unopened for good.
    RunLogger::initialize(true, false);
    qputenv("FRAMORY_AGREEMENT_ANSWER", "decline");
    EXPECT_FALSE(Agreement::Manager::instance()->validate());
    runPastThanksDelay();
    EXPECT_TRUE(recorder.urls.isEmpty());
}

TEST_F(FeedbackRunLogger, NoThanksPageWithoutItsLinkOrRightAfterAnUpdate)
{
    acceptAgreement();
    store("Notification/lastVersion", QStringLiteral("1.0.0.0"));
    // A false first argument marks the run right after an update. lastVersion is still updated,
    // but no page is scheduled.
    RunLogger::initialize(false, false);   // the run right after an in-app update
    EXPECT_EQ(QSettings().value(QStringLiteral("Notification/lastVersion")).toString(), QStringLiteral("2.0.1.1055"));

    store("Notification/lastVersion", QStringLiteral("1.0.0.0"));
    // These TestLinks have no thanks address. With an older lastVersion and a true first argument
    // the page would otherwise open, so only the empty link keeps it shut.
    Feedback::Links::reset(std::make_unique<TestLinks>());   // no thanks page configured
    RunLogger::initialize(true, false);
    runPastThanksDelay();
    EXPECT_TRUE(recorder.urls.isEmpty());
}

} // namespace
