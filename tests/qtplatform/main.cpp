// main() of the platform-service tests: GoogleTest under a Base::Application
// in a private home (data, config and runtime folders of its own), or one of
// the child processes the tests start ("--probe <name> ...").
#include "probes.h"

#include "Base/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// Qt 5.15's offscreen platform never deletes the screen it creates.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--probe") == 0)
        return framory::test::runProbe(argc, argv);

    QTemporaryDir home;
    for (const char* folder : {"data", "config", "runtime", "cache"})
        QDir(home.path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime"));

    testing::InitGoogleTest(&argc, argv);
    Base::Application app(argc, argv);
    app.setOrganizationName(QStringLiteral("FramoryTests"));
    app.setApplicationName(QStringLiteral("qtplatform"));
    return RUN_ALL_TESTS();
}
