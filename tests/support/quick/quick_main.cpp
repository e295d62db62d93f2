// The Qt Quick Test main of the QML component tests. Plain qmltestrunner
// cannot register our C++ types; this one links every module, adds the qrc
// import paths, publishes "themeContext" and the test helpers, and fails the
// run on any warning (a QML error, a binding error, an image that cannot be
// opened), since those never stop a QML test by themselves.
#include "settings_fixture.h"
#include "test_host.h"

#include <Gui/Translator.h>
#include <ViewModel/MetaTypeInit.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <atomic>
#include <cstdio>

// Qt 5.15's offscreen platform never deletes the screen it creates; the leak
// checker would fail every run on it at exit. Nor does Qt Quick's global
// pixmap cache free the pictures it holds when the program ends, nor do
// the Controls 2 popups free their transition state.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:libqoffscreen.so\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:libQt5Quick.so\n"
           "leak:libQt5QuickTemplates2.so\n";
}

namespace {

std::atomic<int> warningCount{0};
QtMessageHandler previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        ++warningCount;
        std::fprintf(stderr, "QML TEST WARNING: %s\n", qPrintable(message));
    }
    previousHandler(type, context, message);
}

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Over the test logger's handler (installed by now), so warnings
        // that the logger only prints are counted too.
        if (!previousHandler)
            previousHandler = qInstallMessageHandler(countingHandler);
        for (const char* path : {"qrc:/base/qml", "qrc:/gui/qml", "qrc:/AppUtils/Qml", "qrc:/zelvobase/Qml",
                                 "qrc:/notification/Gui", "qrc:/Marlo/Qml"})
            engine->addImportPath(QString::fromLatin1(path));
        // No product theme: the toolkit's own palette and metrics, unless
        // FRAMORY_QML_THEME names a theme file (the design kit's tests).
        QObject* theme = nullptr;
        if (const QString url = qEnvironmentVariable("FRAMORY_QML_THEME"); !url.isEmpty()) {
            QQmlComponent component(engine, QUrl(url));
            theme = component.create();
            if (!theme)
                qWarning().noquote() << component.errorString();
            else
                theme->setParent(engine);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("themeContext"), QVariant::fromValue(theme));
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // "orvane.application", for the product's views (queued before the
    // application object runs its start-up routines).
    const MetaTypeInit applicationTypes;
    QApplication app(argc, argv);
    qmlRegisterSingletonType<framory::test::TestHost>(
        "orvane.test", 1, 0, "TestHost", [](QQmlEngine*, QJSEngine*) -> QObject* { return new framory::test::TestHost; });
    qmlRegisterType<framory::test::SelectionFixture>("orvane.test", 1, 0, "SelectionFixture");
    qmlRegisterType<framory::test::SettingsFixture>("orvane.test", 1, 0, "SettingsFixture");
    // View models store their choices: in a folder of this run, never the user's.
    const QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // The interface-language switcher the settings views bind to.
    Gui::Translator::initialize(QStringLiteral("framory"), QStringLiteral("en"));
    Setup setup;
    const int failed = quick_test_main_with_setup(argc, argv, "qml_components", QUICK_TEST_SOURCE_DIR, &setup);
    if (warningCount > 0) {
        std::fprintf(stderr, "%d warning(s): failing\n", warningCount.load());
        return failed ? failed : 1;
    }
    return failed;
}

#include "quick_main.moc"
