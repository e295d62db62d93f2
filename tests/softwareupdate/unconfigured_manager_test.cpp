// The updater without an appcast address: it stays without update and keeps
// its switches; the installer-run options are read among the application's own.
#include "SoftwareUpdate/Manager.h"
#include "SoftwareUpdate/ManagerController.h"
#include "SoftwareUpdate/Parameters.h"

#include "update_site.h"

#include "orvane/http/http_context.h"
#include "support/qt/qt_print.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Pool = QSharedPointer<orvane::http::HttpRequestsPool>;

// Each test gets a fresh manager and a settings store that holds nothing; settle() then lets the
// manager's posted work run before anything is checked.
class UnconfiguredUpdateManager : public testing::Test {
protected:
    // The switches it keeps start from nothing (in the program's own home)
    // and leave nothing behind.
    void SetUp() override
    {
        // env() comes first because it points HOME at a temporary folder and sets the organisation
        // and application names, and QSettings picks its file from those. Clearing any earlier
        // would empty whatever store those values named before.
        framory::test::env();
        QSettings().clear();
    }
    void TearDown() override { QSettings().clear(); }

    // Lets every queued call and zero timer run.
    static void settle()
    {
        // A handler run in one pass may post more events, so three passes give those a turn too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(UnconfiguredUpdateManager, FindsNoUpdateAndKeepsItsSwitches)
{
    orvane::http::HttpApplicationContext context;
    // The empty QString and the null Pool leave the manager nothing to fetch from. The version
    // matches the one the other update tests install.
    auto manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(), context, Pool());
    // The controller is built over the same manager, so whatever it connects to the manager also
    // runs under the spies below.
    SoftwareUpdate::ManagerController controller(manager, QString(), QString());
    QSignalSpy state(manager.data(), &SoftwareUpdate::Manager::stateChanged);
    QSignalSpy quit(manager.data(), &SoftwareUpdate::Manager::quitRequested);
    QSignalSpy beta(manager.data(), &SoftwareUpdate::Manager::betaAccessEnabledChanged);

    // The switch reads back at once, with no events processed.
    manager->setAutoUpdateAvailable(false);
    EXPECT_FALSE(manager->isAutoUpdateAvailable());
    // The same value is set twice, so the second call must not emit again; hence beta.count() of
    // 1.
    manager->setBetaAccessEnabled(true);
    manager->setBetaAccessEnabled(true);
    // Both values of check's flag are used. With no address, neither may change state or ask to
    // quit.
    manager->check(false);
    manager->check(true);
    settle();

    // stateChanged never fires, so the state read here is the one the manager started in.
    EXPECT_EQ(manager->state(), SoftwareUpdate::Manager::NoUpdateState);
    EXPECT_TRUE(manager->isBetaAccessEnabled());
    EXPECT_EQ(beta.count(), 1);
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(quit.count(), 0);
}

// One command line, given after the program name, and the four values Parameters must read from
// it.
struct OptionsCase {
    std::vector<const char*> arguments;
    bool install, noLaunch, updated;
    const char* installPath;   // null: a null string
};

void PrintTo(const OptionsCase& c, std::ostream* out)
{
    for (const char* a : c.arguments)
        *out << a << ' ';
}

class UpdaterOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(UpdaterOptions, AreReadAmongTheApplicationsOwn)
{
    // The program name comes first, as it does in a real argument list, so options start at the
    // second entry.
    QStringList arguments{QStringLiteral("framory")};
    for (const char* a : GetParam().arguments)
        arguments << QString::fromUtf8(a);
    const SoftwareUpdate::Parameters parameters(arguments);
    EXPECT_EQ(parameters.isInstall(), GetParam().install);
    EXPECT_EQ(parameters.isNoLaunch(), GetParam().noLaunch);
    EXPECT_EQ(parameters.isUpdated(), GetParam().updated);
    // A null installPath in the case asks for a null QString, which is stricter than an empty one.
    if (GetParam().installPath)
        EXPECT_EQ(parameters.installPath(), QString::fromUtf8(GetParam().installPath));
    else
        EXPECT_TRUE(parameters.installPath().isNull());
}

// The cases are: no options; the "=" form with a space in the path; the value given as the next
// argument; the options mixed with the application's own -l and --log; and an unknown option with
// a value, which must not stop --suupdated from being read.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpdaterOptions,
    testing::Values(OptionsCase{{}, false, false, false, nullptr},
                    OptionsCase{{"--suinstall=/opt/My Framory", "--sunolaunch=true"}, true, true, false,
                                "/opt/My Framory"},
                    OptionsCase{{"--suinstall", "/opt/Framory"}, true, false, false, "/opt/Framory"},
                    OptionsCase{{"-l", "de", "--suupdated=true", "--log=net"}, false, false, true, nullptr},
                    OptionsCase{{"--unknown", "x", "--suupdated=true"}, false, false, true, nullptr}));

} // namespace
