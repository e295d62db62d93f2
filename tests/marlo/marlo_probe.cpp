// Screenshots of the design kit under Xvfb: the kit's main view shown as the
// main window through the window host, with a product theme, staged one
// picture at a time.
//   marlo_probe <theme url> <view url> <screenshot dir> <light|dark>
// Prints each picture's name; exit code 0 when every picture was taken, 3
// when the view did not load.
#include "Mvvm/Qml/Dialog.h"
#include "Notification/Action.h"
#include "Notification/Center.h"
#include "Notification/Notification.h"
#include "support/qt/colour_count.h"
#include "support/qt/xvfb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

class ProbeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checkUpdatesAvailable READ checkUpdatesAvailable CONSTANT)
public:
    bool checkUpdatesAvailable() const { return false; }
    Q_INVOKABLE void checkUpdates() {}
signals:
    void alertTriggered();
};

void pushNotification(Notification::NotificationType::Type type, const QString& title, const QString& description,
                      qint64 ageSeconds)
{
    Notification::Params params;
    params.type = type;
    params.title = title;
    params.description = description;
    params.timestamp = QDateTime::currentSecsSinceEpoch() - ageSeconds;
    params.firstAction = std::make_unique<Notification::Action>(QStringLiteral("Show"), [] { return true; });
    Notification::Center::instance()->pushNotification(QSharedPointer<Notification::Notification>::create(std::move(params)));
}

QQuickView* mainView()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* view = qobject_cast<QQuickView*>(window); view && view->rootObject()
            && view->rootObject()->property("controlPanelPopup").isValid())
            return view;
    return nullptr;
}

// The window's picture once its page change is over and two grabs 250 ms
// apart agree and have content: on a loaded machine a transition or a
// popup's animation can take far longer than it does here (a grab in the
// middle of one is blank). The deadline is generous; missing it is reported
// with what was seen, and a null image comes back.
QImage settledPicture(QQuickView* view, const QString& name)
{
    constexpr int kStepMs = 250;
    QDeadlineTimer deadline(framory::test::kXvfbDeadlineMs);
    QImage last;
    bool busy = true;
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(kStepMs, &loop, &QEventLoop::quit);
        loop.exec();
        busy = view->rootObject()->property("screens").value<QObject*>()->property("busy").toBool();
        QImage next = view->isExposed() ? view->grabWindow() : QImage();
        if (!busy && !next.isNull() && next == last && framory::test::colourCount(next) > 8)
            return next;
        last = std::move(next);
    }
    std::fprintf(stderr, "%s: no still picture with content within %d s (exposed: %d, busy: %d, last grab %dx%d, "
                         "%d colours)\n",
                 qPrintable(name), framory::test::kXvfbDeadlineMs / 1000, int(view->isExposed()), int(busy),
                 last.width(), last.height(), last.isNull() ? 0 : framory::test::colourCount(last));
    return QImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    QCoreApplication::setApplicationName(QStringLiteral("Framory"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    const QString shots = args.at(3);
    const bool dark = args.at(4) == QLatin1String("dark");

    for (const char* path : {"qrc:/base/qml", "qrc:/gui/qml", "qrc:/AppUtils/Qml", "qrc:/zelvobase/Qml",
                             "qrc:/notification/Gui", "qrc:/Marlo/Qml"})
        Mvvm::Qml::Dialog::addImportPath(QString::fromLatin1(path));
    Mvvm::Qml::Dialog::addContextProperty(QStringLiteral("probeDark"), dark);
    Mvvm::Qml::Dialog::addQmlComponentContextProperty(QStringLiteral("themeContext"), args.at(1));

    pushNotification(Notification::NotificationType::Done, QStringLiteral("Your video is ready"),
                     QStringLiteral("\"Summer 2026.mp4\" was saved to Videos."), 120);
    pushNotification(Notification::NotificationType::Web, QStringLiteral("New transitions"),
                     QStringLiteral("Read about <a href=\"https://example.org\">what is new</a>."), 7200);

    ProbeViewModel viewModel;
    Mvvm::Qml::Dialog host;
    if (host.showDialog(args.at(2), &viewModel, Mvvm::Qml::Dialog::MainWindow) < 0)
        return 3;
    QQuickView* view = mainView();
    if (!view)
        return 3;
    QStringList names;
    for (int icon = 0; icon <= 6; ++icon)
        names << QStringLiteral("dialog-%1").arg(icon);
    names << QStringLiteral("main") << QStringLiteral("control-panel") << QStringLiteral("proxy-empty")
          << QStringLiteral("proxy-error") << QStringLiteral("settings") << QStringLiteral("menu")
          << QStringLiteral("combobox");
    int failures = 0;
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    for (const QString& name : names) {
        QVariant staged;
        QMetaObject::invokeMethod(view->rootObject(), "stage", Q_RETURN_ARG(QVariant, staged), Q_ARG(QVariant, name));
        const QImage image = settledPicture(view, name + suffix);
        if (!staged.toBool() || image.isNull() || !image.save(shots + QStringLiteral("/marlo-") + name + suffix + QStringLiteral(".png")))
            ++failures;
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failures == 0 ? 0 : 3;
}

#include "marlo_probe.moc"
