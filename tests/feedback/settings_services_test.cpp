// The settings-backed services: the A/B installation number and its groups,
// and the shared record of where each version of an application runs from.
#include "Feedback/ABTesting.h"
#include "Feedback/ApplicationFinder.h"

#include "support/qt/service_fixture.h"

#include <QDir>
#include <QFileInfo>

using Feedback::ABTesting;

namespace {

class FeedbackSettingsServices : public framory::test::ServiceTest {
protected:
    // Destroying the service after each test lets the next test initialize it with its own number.
    void TearDown() override { destroy<ABTesting>(); }
};

TEST_F(FeedbackSettingsServices, InstallationNumberIsDrawnOnceAndStored)
{
    // -1 makes the service draw a number and store it under the settings key.
    Base::SafeSingletonWithArgs<ABTesting>::initialize(-1);
    const quint32 drawn = ABTesting::instance()->installationNumber();
    // 2147483647 is the largest int, so the drawn number lies in 0..INT_MAX.
    EXPECT_LE(drawn, 2147483647u);
    EXPECT_EQ(QSettings().value(QStringLiteral("AB Tesing/id")).toUInt(), drawn);

    destroy<ABTesting>();
    // When an id is already stored, the next service reads it rather than drawing a new one.
    QSettings().setValue(QStringLiteral("AB Tesing/id"), 1234u);
    Base::SafeSingletonWithArgs<ABTesting>::initialize(-1);
    EXPECT_EQ(ABTesting::instance()->installationNumber(), 1234u);   // read, nothing drawn
}

// An installation number, a number of groups, and the group index expected (-1 for none).
struct GroupCase {
    int number;
    int groups;
    int group;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.number << " of " << c.groups; }

class FeedbackABTestingGroups : public FeedbackSettingsServices, public testing::WithParamInterface<GroupCase> {};

TEST_P(FeedbackABTestingGroups, SplitTheRangeInEqualSlices)
{
    // The argument is used directly as the installation number.
    Base::SafeSingletonWithArgs<ABTesting>::initialize(GetParam().number);
    QStringList names;
    for (int i = 0; i < GetParam().groups; ++i)
        names << QStringLiteral("g%1").arg(i);
    ABTesting::addExperiment(QStringLiteral("banner"), names);
    // With zero names the group is -1 and the name empty (5 of 0). With one name every number
    // falls in group 0.
    EXPECT_EQ(ABTesting::group(QStringLiteral("banner")), GetParam().group);
    EXPECT_EQ(ABTesting::groupName(QStringLiteral("banner")),
              GetParam().group < 0 ? QString() : QStringLiteral("g%1").arg(GetParam().group));
}

// Slice width for two groups: 2147483647 / 2 = 1073741823; for three,
// 715827882. The top numbers would give an index past the list: they belong
// to the last slice.
INSTANTIATE_TEST_SUITE_P(Feedback, FeedbackABTestingGroups,
                         testing::Values(GroupCase{0, 2, 0}, GroupCase{1073741822, 2, 0},
                                         GroupCase{1073741823, 2, 1}, GroupCase{2147483646, 2, 1},
                                         GroupCase{2147483647, 2, 1}, GroupCase{715827881, 3, 0},
                                         GroupCase{715827882, 3, 1}, GroupCase{2147483646, 3, 2},
                                         GroupCase{2147483647, 3, 2}, GroupCase{5, 0, -1}, GroupCase{5, 1, 0}));

// Built at namespace scope; its registrator enters it into the registry during static
// initialization, before any test runs.
const Feedback::ABExperiment kRegistered(QStringLiteral("registered"), {QStringLiteral("a"), QStringLiteral("b")});
const Feedback::ABExperimentRegistrator kRegisteredRegistrator(kRegistered);

TEST_F(FeedbackSettingsServices, ExperimentsAreRegisteredAddedAndRemoved)
{
    // Without a service there is no number, so every experiment reports -1.
    EXPECT_EQ(ABTesting::group(QStringLiteral("registered")), -1) << "no service yet";
    Base::SafeSingletonWithArgs<ABTesting>::initialize(2000000000);
    // 2000000000 / 1073741823 is 1, so the number falls in the second of the two groups, "b".
    EXPECT_EQ(ABTesting::groupName(kRegistered), QStringLiteral("b"));   // copied from the registry

    // Adding under the same name replaces the registered list; with one name everything maps to
    // "only".
    ABTesting::addExperiment(QStringLiteral("registered"), {QStringLiteral("only")});
    EXPECT_EQ(ABTesting::groupName(kRegistered), QStringLiteral("only"));
    // After removal the group is -1 even though the registry still holds the experiment. Removing
    // a name that was never added changes nothing.
    ABTesting::removeExperiment(QStringLiteral("registered"));
    ABTesting::removeExperiment(QStringLiteral("never added"));
    EXPECT_EQ(ABTesting::group(QStringLiteral("registered")), -1);
    EXPECT_EQ(ABTesting::groupName(kRegistered), QString());
    EXPECT_EQ(ABTesting::groupName(QStringLiteral("unknown")), QString());
}

class FeedbackApplicationFinder : public framory::test::ServiceTest {
protected:
    // The shared record lives in its own settings under organization "Framory Test" and
    // application "ApplicationDirectories", one key per name/version/Directory.
    static QSettings store() { return QSettings(QStringLiteral("Framory Test"), QStringLiteral("ApplicationDirectories")); }
    static void record(const QString& name, const QString& version, const QString& folder)
    {
        store().setValue(name + QLatin1Char('/') + version + QStringLiteral("/Directory"), folder);
    }

    framory::test::TempDir folders;
};

TEST_F(FeedbackApplicationFinder, LaunchIsRecordedAndFoundByItsExactName)
{
    // Records this application, named "services" with version 2.0.1.1055, as running from the
    // executable's folder.
    Feedback::ApplicationFinder::commitAppLaunch();
    EXPECT_EQ(store().value(QStringLiteral("services/2.0.1.1055/Directory")).toString(),
              QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo(store().fileName()).fileName() == QStringLiteral("ApplicationDirectories.conf"));

    const QList<Feedback::AppSearchResult> found = Feedback::ApplicationFinder::find(QStringLiteral("services"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].version, QStringLiteral("2.0.1.1055"));
    EXPECT_EQ(found[0].directory, QCoreApplication::applicationDirPath());
    // The name lookup is case-sensitive: "Services" finds nothing.
    EXPECT_TRUE(Feedback::ApplicationFinder::find(QStringLiteral("Services")).isEmpty());
    EXPECT_TRUE(Feedback::ApplicationFinder::find(QStringLiteral("other")).isEmpty());
}

TEST_F(FeedbackApplicationFinder, LastExistingVersionSkipsDeletedFoldersAndKeepsTheFirstOfEqualOnes)
{
    const QString root = QString::fromStdString(folders.path().string());
    // Only these four folders exist; "gone" is never made.
    for (const char* name : {"v1", "v2", "v10a", "v10b"})
        ASSERT_TRUE(QDir(root).mkpath(QLatin1String(name)));
    record(QStringLiteral("Slides"), QStringLiteral("1.0.0.1"), root + QStringLiteral("/v1"));
    record(QStringLiteral("Slides"), QStringLiteral("2.0.0.1"), root + QStringLiteral("/gone"));
    record(QStringLiteral("Slides"), QStringLiteral("1.9.0.0"), root + QStringLiteral("/v2"));
    auto newest = Feedback::ApplicationFinder::findLastExistingVerstionOf(QStringLiteral("Slides"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, QStringLiteral("1.9.0.0"));   // 2.0.0.1's folder was deleted

    // Numbers, not texts: 10.0 is newer than 9.0; "10.0" and "10.0.0.0" are equal, the first listed wins.
    record(QStringLiteral("Slides"), QStringLiteral("9.0.0.0"), root + QStringLiteral("/v1"));
    record(QStringLiteral("Slides"), QStringLiteral("10.0"), root + QStringLiteral("/v10a"));
    record(QStringLiteral("Slides"), QStringLiteral("10.0.0.0"), root + QStringLiteral("/v10b"));
    newest = Feedback::ApplicationFinder::findLastExistingVerstionOf(QStringLiteral("Slides"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->directory, root + QStringLiteral("/v10a"));

    // A name with no entries yields an empty result.
    EXPECT_FALSE(Feedback::ApplicationFinder::findLastExistingVerstionOf(QStringLiteral("Nothing")));
}

} // namespace
