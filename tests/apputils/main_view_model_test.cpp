// AppUtils::Qml::MainViewModel: the update-check switch follows the updater,
// the updater's quit request ends the event loop, an alert raises the main
// window before alertTriggered.
#include "AppUtils/Qml/MainViewModel.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Mvvm/Qml/Dialog.h"
#include "SoftwareUpdate/Manager.h"
#include "orvane/http/http_context.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SoftwareUpdate::Manager;

// The manager is shared with every view model the fixture makes, so tests change the updater's
// state directly and watch the view model follow.
struct Fixture : testing::Test {
    orvane::http::HttpApplicationContext context;
    QSharedPointer<Manager> manager = QSharedPointer<Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(), context,
        QSharedPointer<orvane::http::HttpRequestsPool>());

    // The message and news centres are handed over as unique_ptr. Their request pools are null,
    // and the stage is "beta".
    std::unique_ptr<AppUtils::Qml::MainViewModel> makeViewModel()
    {
        return std::make_unique<AppUtils::Qml::MainViewModel>(
            manager,
            std::make_unique<Feedback::MessageCenter>(QSharedPointer<orvane::http::HttpRequestsPool>(),
                                                      Feedback::MessageCenterLaunchParams{}),
            std::make_unique<Feedback::NewsCenter>(QSharedPointer<orvane::http::HttpRequestsPool>(), QString()),
            QStringLiteral("beta"));
    }
};

// An updater state paired with the checkUpdatesAvailable value expected while in it.
struct StateCase {
    Manager::State state;
    bool available;
};

class CheckUpdatesAvailable : public Fixture, public testing::WithParamInterface<StateCase> {};

TEST_P(CheckUpdatesAvailable, FollowsUpdaterState)
{
    auto viewModel = makeViewModel();
    ASSERT_TRUE(viewModel->checkUpdatesAvailable());   // the updater starts idle
    QSignalSpy changed(viewModel.get(), &AppUtils::Qml::MainViewModel::checkUpdatesAvailableChanged);
    // Setting NoUpdateState repeats the starting state, so there is no signal. Every other state
    // emits once, even UpdateAvailableState, which keeps availability true.
    manager->setState(GetParam().state);
    EXPECT_EQ(viewModel->checkUpdatesAvailable(), GetParam().available);
    EXPECT_EQ(changed.count(), GetParam().state == Manager::NoUpdateState ? 0 : 1);
    // Returning to idle must make checking possible again, whichever state came before.
    manager->setState(Manager::NoUpdateState);
    EXPECT_TRUE(viewModel->checkUpdatesAvailable());
}

INSTANTIATE_TEST_SUITE_P(States, CheckUpdatesAvailable,
                         testing::Values(StateCase{Manager::NoUpdateState, true},
                                         StateCase{Manager::CheckingState, false},
                                         StateCase{Manager::UpdateAvailableState, true},
                                         StateCase{Manager::DownloadingState, false},
                                         StateCase{Manager::ExtractingState, false},
                                         StateCase{Manager::ReadyState, false},
                                         StateCase{Manager::InstallingState, false}));

TEST_F(Fixture, AboutCarriesStageAndNewsCentreIsExposed)
{
    auto viewModel = makeViewModel();
    // The stage given to the constructor is the one about reports.
    EXPECT_EQ(viewModel->property("about").value<Gui::About>().stage(), QStringLiteral("beta"));
    EXPECT_NE(viewModel->property("newsCenter").value<Feedback::NewsCenter*>(), nullptr);
}

TEST_F(Fixture, QuitRequestedEndsEventLoop)
{
    auto viewModel = makeViewModel();
    // A 0 ms timer only fires once exec() runs, so the quit request arrives inside a running loop.
    QTimer::singleShot(0, manager.data(), [this] { emit manager->quitRequested(); });
    bool timedOut = false;
    // A watchdog: after 20 s it ends the loop with 1, so a lost quit request fails the test
    // instead of hanging it. A result of 0 shows the loop ended through the request.
    QTimer::singleShot(20000, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

// Records the order of the alert's steps.
class RecordingMainViewModel : public AppUtils::Qml::MainViewModel {
public:
    using MainViewModel::MainViewModel;
    // The override and the alertTriggered handler both append here, so their order can be
    // compared.
    QStringList steps;

protected:
    // Replaces the base processing with a log entry carrying the message.
    void processAlert(const QString& message) override { steps << QStringLiteral("process ") + message; }
};

TEST_F(Fixture, ReceiveAlertRaisesMainWindowThenSignalsOnce)
{
    // The software scene graph renders the window without hardware acceleration.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software"))
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    framory::test::TempDir dir;
    // A minimal QML item is written to a temporary file and used as the main window's view.
    const QString view = QString::fromStdString((dir.path() / "Main.qml").string());
    {
        QFile file(view);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nItem { width: 100; height: 80 }\n");
    }
    RecordingMainViewModel viewModel(manager, nullptr, nullptr, QString());
    Mvvm::Qml::Dialog host;
    // The main window has to exist for receiveAlert to raise it.
    ASSERT_EQ(host.showDialog(QUrl::fromLocalFile(view).toString(), &viewModel, Mvvm::Qml::Dialog::MainWindow), 0);
    QWindow* window = QGuiApplication::topLevelWindows().value(0);
    ASSERT_NE(window, nullptr);
    // The window is hidden first, so "alert shown" can only come from receiveAlert making it
    // visible before the signal.
    window->hide();

    QObject::connect(&viewModel, &AppUtils::Qml::MainViewModel::alertTriggered, [&] {
        viewModel.steps << (window->isVisible() ? QStringLiteral("alert shown") : QStringLiteral("alert hidden"));
    });
    // Expected: processAlert first, then exactly one alertTriggered, fired while the window is
    // already visible.
    viewModel.receiveAlert(QStringLiteral("/bin/framory a b"));
    EXPECT_EQ(viewModel.steps, (QStringList{QStringLiteral("process /bin/framory a b"), QStringLiteral("alert shown")}));
    // The top-level window is removed before the host and the view model leave scope.
    delete window;
}

} // namespace
