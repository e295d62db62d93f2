// The start-up as a user's launches see it: hook order, the command line,
// single instance, installer and updated runs, logs, resources, shutdown.
#include "app_process.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using framory::test::AppProcess;
using framory::test::UserHome;

// Path of the probe executable, supplied by the build as a macro.
const QString probe = QStringLiteral(FRAMORY_STARTUP_PROBE);

// Returns the matching lines in their original output order, so order checks stay meaningful.
QStringList linesStartingWith(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// Takes the second space-separated field: "hook initSpecificLogging org=x" gives
// "initSpecificLogging".
QString hookName(const QString& line)
{
    return line.section(QLatin1Char(' '), 1, 1);
}

TEST(Startup, HooksRunInLayerOrderAndTheMainViewSeesPathsAndTheme)
{
    UserHome home;
    // Runs the probe in a fresh home with no arguments. PROBE_QUIT=ready makes it end right after
    // the main view is inspected.
    AppProcess run(home, probe, {}, {QStringLiteral("PROBE_QUIT=ready")});
    // ASSERT stops the test here, so a crashed or hanging run does not produce a flood of
    // follow-on failures.
    ASSERT_EQ(run.waitForExit(), 0);
    QStringList hooks;
    for (const QString& line : linesStartingWith(run.lines(), QStringLiteral("hook ")))
        hooks << hookName(line);
    // The whole list is compared, so a hook that is missing, extra or moved fails.
    // initMainViewModel follows runApp because the base runApp calls it.
    EXPECT_EQ(hooks, (QStringList{"specificCmdOptions", "specificQmlAppCmdOptions", "beforeSpecificApplicationCreated",
                                  "beforeSpecificQmlApplicationCreated", "beforeSpecificZelvoApplicationCreated",
                                  "initSpecificLogging", "initZelvoAppLogging", "initSpecificSingletons",
                                  "initZelvoAppSingletons", "initSpecificResources", "initSpecificQmlResources",
                                  "initZelvoAppResources", "runApp", "initMainViewModel"}));
    const QStringList& lines = run.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("hook beforeSpecificApplicationCreated app=0")));
    // The trailing space in the prefix makes the organization match whole, so a longer name that
    // merely starts with it would not pass.
    EXPECT_FALSE(linesStartingWith(lines, QStringLiteral("hook initSpecificLogging org=framory.app ")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("state attachments app.log,orvlog.log,sdk.log")));
    EXPECT_TRUE(lines.contains(QStringLiteral("hook initSpecificSingletons analytics=1 version=2.0.1.1055")));
    // Order matters here: the probe prints the host-added paths in the order they were added.
    EXPECT_TRUE(lines.contains(QStringLiteral("state importPaths qrc:/base/qml,qrc:/gui/qml,qrc:/AppUtils/Qml,"
                                              "qrc:/notification/Gui,qrc:/Marlo/Qml,qrc:/zelvobase/Qml")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state theme primaryColor=#cf222a")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state view qrc:/Qml/Main.qml visible=1")));
    // The view model goes inside runApp; the singletons before the HTTP context.
    const int deleted = lines.indexOf(QStringLiteral("viewModelDeleted"));
    EXPECT_GE(deleted, 0);
    // If "runAppReturned" is missing, indexOf returns -1 and this check fails as well.
    EXPECT_LT(deleted, lines.indexOf(QStringLiteral("runAppReturned")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state singletonsGone=1")));
}

TEST(Startup, VersionSuffixIsAppendedToTheReportedVersion)
{
    UserHome home;
    // The suffix is appended after a '/', as the expected version line shows.
    AppProcess run(home, probe, {}, {QStringLiteral("PROBE_QUIT=ready"), QStringLiteral("PROBE_VERSION_SUFFIX=mas")});
    ASSERT_EQ(run.waitForExit(), 0);
    EXPECT_TRUE(run.lines().contains(QStringLiteral("hook initSpecificSingletons analytics=1 version=2.0.1.1055/mas")));
}

TEST(Startup, ProductBundlesResolveBeforeTheApplicationObject)
{
    UserHome home;
    AppProcess run(home, probe, {}, {QStringLiteral("PROBE_QUIT=ready")});
    ASSERT_EQ(run.waitForExit(), 0);
    const QStringList& lines = run.lines();
    // "RIFF", "<?xml", "import" as hex, each read while no application object existed.
    EXPECT_TRUE(lines.contains(QStringLiteral("state resource :/audio/alert.wav 52494646 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state resource :/profile/facedetect 3c3f786d 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state resource :/Qml/Main.qml 696d706f 0")));
    // "image/" is filled by the product's bundle and the design kit's.
    EXPECT_TRUE(lines.contains(QStringLiteral("state resource :/image/add-photo-placeholder-dark.png 89504e47 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("state resource :/image/cross.png 89504e47 0")));
}

// One command line and the two lines it must produce.
struct OptionsCase {
    QStringList arguments;
    QString links;        // expected "state links" line
    QString logSources;   // expected tail of the initSpecificLogging line
};

// A parameterized fixture; each OptionsCase below becomes a separate test run.
class CommandLine : public testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLine, StartsNormallyAndReplacesLinks)
{
    UserHome home;
    AppProcess run(home, probe, GetParam().arguments, {QStringLiteral("PROBE_QUIT=ready")});
    ASSERT_EQ(run.waitForExit(), 0);
    // On failure the whole output is printed, to show what the links line actually was.
    EXPECT_TRUE(run.lines().contains(GetParam().links)) << run.lines().join(QLatin1Char('\n')).toStdString();
    const QStringList logging = linesStartingWith(run.lines(), QStringLiteral("hook initSpecificLogging"));
    // Exactly one logging hook line is expected; ASSERT guards the [0] that follows.
    ASSERT_EQ(logging.size(), 1);
    // endsWith skips the organization part and checks only the log sources and their count.
    EXPECT_TRUE(logging[0].endsWith(GetParam().logSources)) << logging[0].toStdString();
}

// Help, version, unknown options and stray words all still start normally with empty links. ";;"
// keeps an empty middle source, giving items=3. An explicit empty --log gives one empty item. Both
// short and long option names are covered.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        // Unconfigured links are "", so no option means empty addresses.
        OptionsCase{{}, "state links appcast= messages= news=", "logSources= items=1"},
        OptionsCase{{"--help"}, "state links appcast= messages= news=", "logSources= items=1"},
        OptionsCase{{"--version", "--bogus", "stray"}, "state links appcast= messages= news=", "logSources= items=1"},
        OptionsCase{{"-a", "file:///a.xml", "-m", "file:///m.xml", "-n", "file:///n.json", "--lg", "net=debug;;ui"},
                    "state links appcast=file:///a.xml messages=file:///m.xml news=file:///n.json",
                    "logSources=net=debug||ui items=3"},
        OptionsCase{{"--appcast", "A", "--messages", "M", "--news", "N", "--log", ""},
                    "state links appcast=A messages=M news=N", "logSources= items=1"}));

TEST(Startup, SecondLaunchHandsItsArgumentsToTheFirstAndExitsZero)
{
    UserHome home;
    AppProcess first(home, probe, {}, {QStringLiteral("PROBE_QUIT=alert")});
    // A null result means "ready" never came. The first instance stays up until the alert quits
    // it.
    ASSERT_FALSE(first.waitForLine(QStringLiteral("ready")).isNull());

    // No PROBE_QUIT: this launch is expected to hand its arguments to the first instance and end
    // by itself.
    AppProcess second(home, probe, {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(second.waitForExit(), 0);
    // The second launch stops before the singleton hook, so it never reaches the main start-up
    // path.
    EXPECT_TRUE(linesStartingWith(second.lines(), QStringLiteral("hook initSpecificSingletons")).isEmpty());

    // The handed-over message is the second process's program path and its arguments, each
    // separated by a space.
    EXPECT_EQ(first.waitForLine(QStringLiteral("alert process ")), QStringLiteral("alert process ") + probe +
                                                                         QStringLiteral(" a b"));
    EXPECT_EQ(first.waitForLine(QStringLiteral("alert ")), QStringLiteral("alert triggered shown=1"));
    EXPECT_EQ(first.waitForExit(), 0);
    // Exactly one alert was raised, even though the probe prints a process line and a triggered
    // line for it.
    EXPECT_EQ(linesStartingWith(first.lines(), QStringLiteral("alert triggered")).size(), 1);
}

TEST(Startup, LaunchAfterAKilledInstanceStarts)
{
    UserHome home;
    {
        // With no PROBE_QUIT this instance keeps running until it is killed.
        AppProcess crashed(home, probe, {});
        ASSERT_FALSE(crashed.waitForLine(QStringLiteral("ready")).isNull());
        crashed.kill();   // SIGKILL: the instance block stays behind
    }
    // Shares the home with the killed instance, so it must start even though the leftover
    // single-instance state is still there.
    AppProcess next(home, probe, {}, {QStringLiteral("PROBE_QUIT=ready")});
    EXPECT_FALSE(next.waitForLine(QStringLiteral("ready")).isNull());
    EXPECT_EQ(next.waitForExit(), 0);
}

TEST(Startup, InstallerRunSkipsSingleInstanceAndShowsNoWindow)
{
    UserHome home;
    // A running first instance would normally take over any later launch.
    AppProcess first(home, probe, {});
    ASSERT_FALSE(first.waitForLine(QStringLiteral("ready")).isNull());

    // The installer run is not handed to the first instance: it reaches the resource hooks, but it
    // never calls runApp and never shows a view.
    AppProcess installer(home, probe, {QStringLiteral("--suinstall"), QStringLiteral("x")});
    EXPECT_EQ(installer.waitForExit(), 0);
    const QStringList& lines = installer.lines();
    EXPECT_FALSE(linesStartingWith(lines, QStringLiteral("hook initSpecificResources")).isEmpty());
    EXPECT_TRUE(linesStartingWith(lines, QStringLiteral("hook runApp")).isEmpty());
    EXPECT_TRUE(linesStartingWith(lines, QStringLiteral("state view")).isEmpty());
}

TEST(Startup, FirstStartAfterUpdateClaimsTheKeyAfterTwoSeconds)
{
    UserHome home;
    AppProcess run(home, probe, {QStringLiteral("--suupdated")}, {QStringLiteral("PROBE_QUIT=ready")});
    // Both lines are read while the run is still going, before the exit status is collected.
    const QString before = run.waitForLine(QStringLiteral("state elapsedBeforeClaim "));
    const QString after = run.waitForLine(QStringLiteral("state elapsedAfterClaim "));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // section(' ', 2) takes the milliseconds field. For example, 150 before and 2170 after gives
    // 2020, which passes the 2000 limit.
    EXPECT_GE(after.section(QLatin1Char(' '), 2).toInt() - before.section(QLatin1Char(' '), 2).toInt(), 2000);
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST(Program, DecliningTheAgreementEndsTheRunWithZero)
{
    UserHome home;
    // Runs the real program, not the probe. The environment answer declines the agreement, which
    // still ends with status 0.
    AppProcess run(home, QStringLiteral(FRAMORY_PROGRAM), {}, {QStringLiteral("FRAMORY_AGREEMENT_ANSWER=decline")});
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST(Program, WritesTheThreeLogsOfARunInTheDataFolder)
{
    UserHome home;
    AppProcess run(home, QStringLiteral(FRAMORY_PROGRAM), {}, {QStringLiteral("FRAMORY_AGREEMENT_ANSWER=decline")});
    ASSERT_EQ(run.waitForExit(), 0);
    // Beside them the storyboard the main view model saves as it goes.
    const QStringList files = QDir(home.dataFolder()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    // The app log's name carries local date and time with a signed four-digit offset, while the
    // other two names end in UTC.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^app_\\d\\d_\\d\\d_\\d{4}__\\d\\d_\\d\\d_\\d\\d[+-]\\d{4}\\.log$"))
                    .match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log_\\d{8}_\\d\\d-\\d\\d-\\d\\dUTC\\.log$")).match(files[1]).hasMatch())
        << files[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvane_\\d{8}_\\d\\d-\\d\\d-\\d\\dUTC\\.log$"))
                    .match(files[2]).hasMatch()) << files[2].toStdString();
    // The crash database folder sits beside the data folder, not inside it.
    EXPECT_TRUE(QDir(home.dataFolder() + QStringLiteral("/../crashdb")).exists());
}

} // namespace
