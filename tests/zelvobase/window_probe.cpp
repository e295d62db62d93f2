// A host program for the window tests under Xvfb (run as its own process, as
// the application runs its windows):
//   zelvobase_window_probe main <view url> <screenshot dir>
//     shows the view (a family main view) as the main window through the
//     window host with a view model, prints "main <window id>", opens the
//     About window through the main view's aboutAction (modal: returns when it
//     closed; about.png is taken while it is open and drawn, then "about-shot",
//     or "about-shot failed"),
//     prints "about-closed"; on the line "alert" on stdin it calls
//     showAlert(), prints "alerted active|inactive" and saves main-window.png; any other
//     line (or the end of stdin) quits. A second window ("Probe Other")
//     takes the focus away from the main window when the test says so.
//   zelvobase_window_probe shots <screenshot dir>
//     saves screenshots of the toolkit's components (QQuickWindow::grabWindow).
// Exit code 0 when everything ran; 3 when a view did not load.
#include "Gui/About.h"
#include "Mvvm/Qml/Dialog.h"
#include "support/qt/colour_count.h"
#include "support/qt/xvfb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

class ProbeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Gui::About about READ about CONSTANT)
    Q_PROPERTY(bool checkUpdatesAvailable READ checkUpdatesAvailable CONSTANT)
public:
    Gui::About about() const
    {
        Gui::About about;
        about.setCompany(QStringLiteral("Framory Makers"));
        return about;
    }
    bool checkUpdatesAvailable() const { return false; }
    Q_INVOKABLE void checkUpdates() {}
signals:
    void alertTriggered();
};

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QQuickView* mainView()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* view = qobject_cast<QQuickView*>(window); view && view->rootObject()
            && view->rootObject()->property("aboutAction").isValid())
            return view;
    return nullptr;
}

// The window's picture once it shows and its timers and animations (a
// dialog opening, fades) are over: it is exposed, and two grabs 200 ms apart
// are equal and have content. A busy machine may take long to get there: the
// deadline is generous, and missing it is reported with what was seen (a
// null image comes back).
QImage settledPicture(QQuickWindow* window, const QString& name)
{
    constexpr int kStepMs = 200;
    QDeadlineTimer deadline(framory::test::kXvfbDeadlineMs);
    QImage previous;
    QImage now;
    bool settled = false;
    while (!settled && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(kStepMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (!window->isExposed())
            continue;   // not on the screen yet
        now = window->grabWindow();
        settled = !now.isNull() && now == previous && framory::test::colourCount(now) > 8;
        previous = now;
    }
    if (!settled) {
        std::fprintf(stderr, "%s: no still picture with content within %d s (exposed: %d; last grab %dx%d, %d colours)\n",
                     qPrintable(name), framory::test::kXvfbDeadlineMs / 1000, int(window->isExposed()), now.width(),
                     now.height(), now.isNull() ? 0 : framory::test::colourCount(now));
        return QImage();
    }
    return now;
}

bool saveSettled(QQuickWindow* window, const QString& file)
{
    const QImage picture = settledPicture(window, QFileInfo(file).fileName());
    return !picture.isNull() && picture.save(file);
}

int runMain(const QString& url, const QString& shots)
{
    ProbeViewModel viewModel;
    for (const char* path : {"qrc:/base/qml", "qrc:/gui/qml", "qrc:/AppUtils/Qml", "qrc:/zelvobase/Qml"})
        Mvvm::Qml::Dialog::addImportPath(QString::fromLatin1(path));
    Mvvm::Qml::Dialog host;
    if (host.showDialog(url, &viewModel, Mvvm::Qml::Dialog::MainWindow) < 0)
        return 3;
    QQuickView* view = mainView();
    if (!view)
        return 3;
    QTimer::singleShot(0, [&] {
        say(QStringLiteral("main %1").arg(view->winId()));
        // While the About window runs its modal loop: a picture of it once
        // it shows and is drawn.
        auto* aboutShot = new QTimer(qApp);
        QObject::connect(aboutShot, &QTimer::timeout, [aboutShot, shots] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                auto* about = qobject_cast<QQuickWindow*>(window);
                if (!about || !about->isVisible() || !about->title().startsWith(QLatin1String("About ")))
                    continue;
                aboutShot->stop();
                aboutShot->deleteLater();
                say(saveSettled(about, shots + QStringLiteral("/about.png")) ? QStringLiteral("about-shot")
                                                                             : QStringLiteral("about-shot failed"));
                return;
            }
        });
        aboutShot->start(100);
        QObject* aboutAction = view->rootObject()->property("aboutAction").value<QObject*>();
        QMetaObject::invokeMethod(aboutAction, "trigger");
        say(QStringLiteral("about-closed"));
        // The test moves the focus to the other window (a window that has
        // it is never alerted), then says "alert".
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
        QObject::connect(input, &QSocketNotifier::activated, qApp, [view, input, shots] {
            char line[64] = {};
            const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
            if (n > 0 && QByteArray(line, int(n)).startsWith("alert")) {
                const bool active = view->isActive();
                QMetaObject::invokeMethod(view->rootObject(), "showAlert");
                say(QStringLiteral("alerted %1").arg(active ? QLatin1String("active") : QLatin1String("inactive")));
                saveSettled(view, shots + QStringLiteral("/main-window.png"));
                return;
            }
            input->setEnabled(false);
            QCoreApplication::quit();
        });
    });
    QWindow other;
    other.setTitle(QStringLiteral("Probe Other"));
    other.resize(100, 100);
    other.show();
    return QApplication::exec();
}

struct Shot {
    const char* name;
    const char* qml;
};

const char* const kHeader = "import QtQuick 2.15\nimport orvane.gui 1.0 as Gui\nimport orvane.zelvo 1.0 as Zelvo\n";

const Shot kShots[] = {
    {"application-window",
     "Gui.ApplicationWindow { width: 480; height: 200\n"
     "  menuBar: MenuBar { Menu { title: 'File'; MenuItem { text: 'Open' } } Menu { title: 'Help'; MenuItem { text: 'About' } } }\n"
     "  toolBar: Rectangle { width: 480; height: 40; color: '#dde6f3'; Gui.Label { anchors.centerIn: parent; text: 'tool bar' } }\n"
     "  Gui.Label { anchors.centerIn: parent; text: 'content area' }\n"
     "  statusBar: Rectangle { width: 480; height: 24; color: '#eeeeee'; Gui.Label { anchors.centerIn: parent; text: 'status bar' } } }"},
    {"message-dialog",
     "Rectangle { width: 640; height: 320; color: '#d0d0d0'\n"
     "  Gui.MessageDialog { id: box; closeButtonSource: 'qrc:/image/cross.png'\n"
     "    iconSourceByType: function(t) { return 'qrc:/image/exclamation.png' }\n"
     "    buttonComponentByRole: function(r) { return null }\n"
     "    closeButtonComponent: Gui.IconButton { width: 20; height: 20; normalColor: '#555555' }\n"
     "    contentComponent: Column { property string title; property string description; property url iconSource\n"
     "      property bool showCheckbox; property string checkboxText; property var buttons\n"
     "      padding: 30; spacing: 12\n"
     "      Row { spacing: 12; Rectangle { width: 32; height: 32; radius: 16; color: '#FC461E'; Image { anchors.centerIn: parent; source: parent.parent.parent.iconSource } }\n"
     "            Gui.Label { text: parent.parent.title; font.pixelSize: 18; font.bold: true } }\n"
     "      Gui.Label { text: parent.description; font.pixelSize: 13 } } }\n"
     "  Timer { running: true; interval: 100\n"
     "    onTriggered: { box.title = 'Render failed'; box.text = 'The disk is full.'; box.iconType = 2; box.openDialog() } } }"},
    {"date-picker",
     "Gui.DatePicker { selectedDate: new Date(2026, 11, 14); contentMargins: 12; titleTextPixelSize: 16\n"
     "  delegateTextPizelSize: 13; dayOfWeekTextPixelSize: 12; dayOfWeekHeight: 24; arrowSource: 'qrc:/image/play.png'\n"
     "  arrowNormalColor: '#333333' }"},
    {"media-item-states",
     "Rectangle { width: 400; height: 60; color: '#f0f0f0'\n"
     "  Row { anchors.centerIn: parent; spacing: 12\n"
     "    Repeater { model: [[0, 30], [1, 0], [1, 50], [2, 0], [3, 0], [4, 0], [5, 0], [6, 0]]\n"
     "      Zelvo.MediaItemControl { required property var modelData\n"
     "        itemState: modelData[0]; progress: modelData[1]; color: '#4090db'\n"
     "        cancelAction: null; downloadAction: null; restartAction: null; pauseAction: null; playAction: null } } } }"},
};

int runShots(const QString& shots)
{
    QQmlEngine engine;
    for (const char* path : {"qrc:/base/qml", "qrc:/gui/qml", "qrc:/zelvobase/Qml", "qrc:/AppUtils/Qml"})
        engine.addImportPath(QString::fromLatin1(path));
    int failures = 0;
    for (const Shot& shot : kShots) {
        QQuickView view(&engine, nullptr);
        QByteArray qml = QByteArray(kHeader) + "import QtQuick.Controls 1.4\n" + shot.qml;
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/probe/%1.qml").arg(QLatin1String(shot.name))));
        QObject* object = component.create();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            std::fprintf(stderr, "%s: %s\n", shot.name, qPrintable(component.errorString()));
            ++failures;
            continue;
        }
        view.setContent(component.url(), &component, object);
        view.resize(qMax(1, int(item->width())), qMax(1, int(item->height())));
        view.show();
        if (!saveSettled(&view, shots + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png")))
            ++failures;
        say(QLatin1String(shot.name));
    }
    return failures == 0 ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    QCoreApplication::setApplicationName(QStringLiteral("Framory"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1"));
    const QStringList args = QCoreApplication::arguments();
    int code = 2;
    if (args.size() == 4 && args.at(1) == QLatin1String("main"))
        code = runMain(args.at(2), args.at(3));
    else if (args.size() == 3 && args.at(1) == QLatin1String("shots"))
        code = runShots(args.at(2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

#include "window_probe.moc"
