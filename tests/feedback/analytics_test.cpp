// Feedback::Analytics: events reach the observer, scheduled properties ride
// on the next event only, and nothing happens without the service.
#include "Feedback/Analytics.h"

#include "support/qt/service_fixture.h"

#include <vector>

using Feedback::Analytics;

namespace {

class FeedbackAnalytics : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Analytics::setObserver([this](const Analytics::Event& event) { events.push_back(event); });
    }
    void TearDown() override
    {
        Analytics::setObserver({});
        destroy<Analytics>();
    }

    static void create()
    {
        Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                           QStringLiteral("client"), QStringLiteral("Framory"),
                                                           QStringLiteral("2.0.1.1055"), Analytics::OrvaneBackend);
    }

    std::vector<Analytics::Event> events;
};

TEST_F(FeedbackAnalytics, NothingIsRecordedBeforeTheServiceExists)
{
    Analytics::scheduleUserProperties({{QStringLiteral("a"), 1}});
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
    EXPECT_TRUE(events.empty());

    create();
    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].userProperties.isEmpty()) << "scheduled before the service existed";
}

TEST_F(FeedbackAnalytics, EventsKeepTheirArgumentsAndScheduledPropertiesRideOnce)
{
    create();
    ASSERT_NE(Analytics::instance(), nullptr);
    EXPECT_EQ(Analytics::instance()->clientId(), QStringLiteral("client"));
    EXPECT_EQ(Analytics::instance()->backends(), Analytics::Backends(Analytics::OrvaneBackend));

    Analytics::addEvent(QStringLiteral("Make"), QStringLiteral("Start"), QStringLiteral("Preset: x"));
    Analytics::scheduleUserProperties({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}});
    Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), QString(), 0, {{QStringLiteral("b"), 2}},
                        false);
    Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), QString(), -3);

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].category, QStringLiteral("Make"));
    EXPECT_EQ(events[0].action, QStringLiteral("Start"));
    EXPECT_EQ(events[0].label, QStringLiteral("Preset: x"));
    EXPECT_FALSE(events[0].value);
    EXPECT_TRUE(events[0].async);

    EXPECT_EQ(events[1].value, boost::optional<int>(0));
    EXPECT_FALSE(events[1].async);
    const QVariantMap merged{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};   // the event's own value wins
    EXPECT_EQ(events[1].userProperties, merged);

    EXPECT_EQ(events[2].value, boost::optional<int>(-3));
    EXPECT_TRUE(events[2].userProperties.isEmpty());
}

} // namespace
