// main() of the platform-service tests: GoogleTest under a Base::Application
// in a private home (data, config and runtime folders of its own), or one of
// the child processes the tests start ("--probe <name> ...").
#include "support/qt/ipc_leftovers.h"
#include "probes.h"

#include "Base/Application.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

// Every case starts with empty settings. Other process-wide state (the
// single-instance key, the application log, the crash database, loaded
// bookmarks) is claimed once per process, as in the application: ctest runs
// each case in a process of its own.
class FreshSettings : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { QSettings().clear(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--probe") == 0)
        return framory::test::runProbe(argc, argv);

    QTemporaryDir home;
    for (const char* folder : {"data", "config", "runtime", "cache", "tmp"})
        QDir(home.path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));
    // The fallback runtime folder of the single-instance cases without one.
    qputenv("TMPDIR", QFile::encodeName(home.path() + "/tmp"));

    testing::InitGoogleTest(&argc, argv);
    int result;
    {
        Base::Application app(argc, argv);
        app.setOrganizationName(QStringLiteral("FramoryTests"));
        app.setApplicationName(QStringLiteral("qtplatform"));
        testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
        result = RUN_ALL_TESTS();
    }
    framory::test::removeIpcLeftovers(home.path() + "/runtime");
    framory::test::removeIpcLeftovers(home.path() + "/tmp/runtime-" + QString::number(::geteuid()));
    return result;
}
