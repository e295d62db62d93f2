// The settings-backed services: the client id, the A/B installation number
// and its groups, and the record of where this version runs from.
#include "Feedback/ABTesting.h"
#include "Feedback/ApplicationFinder.h"
#include "Feedback/User.h"

#include "support/qt/service_fixture.h"

#include <QUuid>

using Feedback::ABTesting;

namespace {

class FeedbackSettingsServices : public framory::test::ServiceTest {
protected:
    void TearDown() override { destroy<ABTesting>(); }
};

TEST_F(FeedbackSettingsServices, ClientIdIsMadeOnceAndKept)
{
    const QString id = Feedback::User::identifier();
    EXPECT_EQ(id.size(), 36);
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(QSettings().value(QStringLiteral("Analytics/clientId")).toString(), id);
    QSettings().remove(QStringLiteral("Analytics/clientId"));
    EXPECT_EQ(Feedback::User::identifier(), id);   // read once per process
}

TEST_F(FeedbackSettingsServices, InstallationNumberIsDrawnOnceAndStored)
{
    Base::SafeSingletonWithArgs<ABTesting>::initialize(-1);
    const quint32 drawn = ABTesting::instance()->installationNumber();
    EXPECT_LE(drawn, 2147483647u);
    EXPECT_EQ(QSettings().value(QStringLiteral("AB Tesing/id")).toUInt(), drawn);

    destroy<ABTesting>();
    Base::SafeSingletonWithArgs<ABTesting>::initialize(-1);
    EXPECT_EQ(ABTesting::instance()->installationNumber(), drawn);
}

struct GroupCase {
    int number;
    int groups;
    int group;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.number << " of " << c.groups; }

class FeedbackABTestingGroups : public FeedbackSettingsServices, public testing::WithParamInterface<GroupCase> {};

TEST_P(FeedbackABTestingGroups, SplitTheRangeInEqualSlices)
{
    Base::SafeSingletonWithArgs<ABTesting>::initialize(GetParam().number);
    QStringList names;
    for (int i = 0; i < GetParam().groups; ++i)
        names << QStringLiteral("g%1").arg(i);
    ABTesting::addExperiment(QStringLiteral("banner"), names);
    EXPECT_EQ(ABTesting::group(QStringLiteral("banner")), GetParam().group);
    EXPECT_EQ(ABTesting::group(QStringLiteral("unknown")), -1);
}

// Slice width for two groups: 2147483647 / 2 = 1073741823.
INSTANTIATE_TEST_SUITE_P(Feedback, FeedbackABTestingGroups,
                         testing::Values(GroupCase{0, 2, 0}, GroupCase{1073741822, 2, 0},
                                         GroupCase{1073741823, 2, 1}, GroupCase{2147483647, 2, 1},
                                         GroupCase{2147483647, 3, 2}, GroupCase{5, 0, -1}));

TEST_F(FeedbackSettingsServices, LaunchIsRecordedInTheSharedStore)
{
    Feedback::ApplicationFinder::commitAppLaunch();
    const QSettings store(QStringLiteral("Framory Test"), QStringLiteral("ApplicationDirectories"));
    EXPECT_EQ(store.value(QStringLiteral("services/2.0.1.1055/Directory")).toString(),
              QCoreApplication::applicationDirPath());
}

} // namespace
