// The kit's main view in a real window under Xvfb (GLX through Mesa's
// llvmpipe), shown through the window host with a product theme in a light
// and a dark palette: every staged picture is taken, the kit writes no QML
// warning, and the screenshots stay in the build tree for a person to look at.
#include "support/qt/colour_count.h"
#include "support/qt/xvfb.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using framory::test::colourCount;
using framory::test::kXvfbDeadlineMs;

TEST(MarloWindow, KitMainViewThroughTheWindowHostInLightAndDarkPalettes)
{
    const QString missing = framory::test::missingTools({QStringLiteral("Xvfb")});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    framory::test::Xvfb server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(FRAMORY_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const QString data = QStringLiteral(FRAMORY_TEST_SOURCE_DIR "/data/");

    for (const char* palette : {"light", "dark"}) {
        SCOPED_TRACE(palette);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        // Leaks of the X, GL and font libraries are not this program's.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(FRAMORY_MARLO_PROBE),
                    {QUrl::fromLocalFile(data + QStringLiteral("ProductTheme.qml")).toString(),
                     QUrl::fromLocalFile(data + QStringLiteral("ProbeMain.qml")).toString(), shots,
                     QLatin1String(palette)});
        // The pictures one after the other (the probe names each), each in its own time.
        EXPECT_EQ(framory::test::waitForProbeLine(probe, QStringLiteral("combobox")), QStringLiteral("combobox"));
        const int code = framory::test::finish(probe);
        const QString errors = QString::fromUtf8(probe.readAllStandardError());
        EXPECT_EQ(code, 0) << errors.toStdString();
        // No QML warning from the kit or the sample view.
        for (const QString& line : errors.split(QLatin1Char('\n')))
            EXPECT_FALSE(line.contains(QLatin1String(".qml:"))) << line.toStdString();
        const QString suffix = QStringLiteral("-") + QLatin1String(palette) + QStringLiteral(".png");
        for (const char* name : {"dialog-2", "control-panel", "proxy-error", "settings", "menu", "combobox"}) {
            const QString file = shots + QStringLiteral("/marlo-") + QLatin1String(name) + suffix;
            EXPECT_GT(colourCount(file), 8) << file.toStdString();
        }
    }
}

} // namespace
