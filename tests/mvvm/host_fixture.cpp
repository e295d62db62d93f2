// The window host's test bed.
#include "host_fixture.h"

#include "HostState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTimer>

#include <fstream>

namespace framory::test {
namespace {

// Shared between the message handler and the fixture; SetUp empties both lists.
QStringList seenWarnings;
QStringList expectedWarnings;
// The handler installed before SetUp. Every message is passed on to it, and TearDown puts it back.
QtMessageHandler previousHandler = nullptr;

// Matches each expected text as a substring. With no texts registered, every warning is
// unexpected.
bool expected(const QString& message)
{
    for (const QString& text : expectedWarnings) {
        if (message.contains(text))
            return true;
    }
    return false;
}

// Debug and info messages pass unchecked. Warnings, critical and fatal messages are recorded and
// fail the test unless expected.
void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        seenWarnings << message;
        if (!expected(message))
            ADD_FAILURE() << "unexpected Qt warning: " << message.toStdString();
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void HostTest::SetUp()
{
    // No GPU here: the scene graph draws with the software renderer.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // The organisation and application names, together with the path below, put every QSettings
    // file at FramoryTests/mvvm.conf inside the temporary folder, which settingsFile returns.
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    QCoreApplication::setApplicationName(QStringLiteral("mvvm"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.path().string()));
    // A fresh host state means context properties registered by one test do not reach the next.
    Mvvm::Qml::detail::hostState() = Mvvm::Qml::detail::HostState{};
    // Restores the default after a test that turned it off.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    seenWarnings.clear();
    expectedWarnings.clear();
    previousHandler = qInstallMessageHandler(recordWarnings);
}

// Windows are deleted and deferred deletions run before the handler is restored, so warnings
// raised while tearing down still count.
void HostTest::TearDown()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        delete window;
    flushDeletions();
    qInstallMessageHandler(previousHandler);
}

// Overwrites any earlier file of the same name.
QString HostTest::writeView(const QString& name, const QString& qml) const
{
    const std::string path = dir_.file(name.toStdString() + ".qml");
    std::ofstream(path) << qml.toStdString();
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString();
}

QString HostTest::settingsFile() const
{
    return QString::fromStdString(dir_.file("FramoryTests/mvvm.conf"));
}

void HostTest::expectWarning(const QString& text)
{
    expectedWarnings << text;
}

QStringList HostTest::warnings() const
{
    return seenWarnings;
}

QList<QQuickView*> HostTest::views()
{
    QList<QQuickView*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* view = qobject_cast<QQuickView*>(window))
            found << view;
    }
    return found;
}

// Fails the test when there is not exactly one view, but still returns the first, or null when
// there is none.
QQuickView* HostTest::onlyView()
{
    const QList<QQuickView*> found = views();
    EXPECT_EQ(found.size(), 1);
    return found.isEmpty() ? nullptr : found.first();
}

void HostTest::flushDeletions()
{
    // Only DeferredDelete events are sent; other posted events keep waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The deadline is checked only after a false answer, and each round handles events for at most 20
// ms, so the wait can overrun the deadline by one round.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadline.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the action in a loop nested inside the application loop. If the action calls quit, both
// loops are told to end, the probe reports it is no longer running, and requested becomes true.
// The outer exit then ends exec either way.
bool quitRequestedBy(const std::function<void()>& action)
{
    bool requested = false;
    QTimer::singleShot(0, [&] {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&] {
            action();
            // quit() ends every running loop of the thread, this one too.
            requested = !probe.isRunning();
            probe.exit();
        });
        probe.exec();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    return requested;
}

RecordingImageProvider::RecordingImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

// The requested size is ignored, and each id is appended, duplicates included.
QPixmap RecordingImageProvider::requestPixmap(const QString& id, QSize* size, const QSize&)
{
    ids << id;
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace framory::test
