// Framory::FirstFrameReport
#include "Framory/FirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <memory>

namespace Framory::FirstFrameReport {

namespace {

// Watches the application's events for the first shown Qt Quick window,
// then reports that window's first swapped frame and goes away.
class ShowWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<QQuickWindow*>(watched)) {
                watch(window);
                deleteLater();
                qApp->removeEventFilter(this);
            }
        }
        return false;
    }

private:
    static void watch(QQuickWindow* window)
    {
        // frameSwapped comes from the render thread: report from there, once,
        // the size the window is shown at.
        auto reported = std::make_shared<std::atomic_bool>(false);
        const QSize size = window->size();
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [size, reported] {
                if (reported->exchange(true))
                    return;
                std::fprintf(stderr, "first frame %dx%d\n", size.width(), size.height());
                std::fflush(stderr);
            },
            Qt::DirectConnection);
    }
};

} // namespace

void installIfRequested()
{
    if (qEnvironmentVariableIsEmpty(environmentVariable) || !qApp)
        return;
    qApp->installEventFilter(new ShowWatcher(qApp));
}

} // namespace Framory::FirstFrameReport
