// SoftwareUpdate::ManagerController, offscreen: the windows each manager
// signal opens or closes, and the user's choices against a real manager
// and nginx (skip, later, install, cancel, a manual release), the timers.
#include "SoftwareUpdate/ManagerController.h"

#include "SoftwareUpdate/DownloadView.h"
#include "SoftwareUpdate/UpdateView.h"

#include "shown_windows.h"
#include "update_site.h"

#include "support/file_contents.h"
#include "support/qt/qt_print.h"
#include "support/qt/url_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace framory::test;
using SoftwareUpdate::DownloadView;
using SoftwareUpdate::Manager;
using SoftwareUpdate::ManagerController;
using SoftwareUpdate::UpdateView;

namespace {

// An automatic release: a version, a description and an enclosure with a download URL and a
// checksum.
const std::string kRelease = "<item><sparkle:version>2.1.0.7</sparkle:version><description>new</description>"
                             "<enclosure url=\"https://u/2.1.zip\" md5=\"m\"/></item>";
// Its enclosure has no URL, only a link to open; the tests treat it as a manual release.
const std::string kManualRelease = "<item><sparkle:version>2.2</sparkle:version><link>https://framory.test/get</link>"
                                   "<description>by hand</description><enclosure sparkle:os=\"linux-64\"/></item>";

// Expects exactly one shown window of type T and returns null otherwise, so callers assert on the
// result before using it.
template <typename T>
T* only()
{
    const QList<T*> found = shownWindows<T>();
    EXPECT_EQ(found.size(), 1) << T::staticMetaObject.className();
    return found.size() == 1 ? found.front() : nullptr;
}

template <typename T>
T* child(const QWidget* dialog, const char* name)
{
    // Looks the widget up by its object name among all descendants.
    T* found = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString title(const QWidget* dialog)
{
    return child<QLabel>(dialog, "titleLabel")->text();
}

// Every message box that comes up while it lives: what it said, and the
// answer given by clicking the button with the text `answer`.
class BoxAnswerer {
public:
    struct Seen {
        QString text;
        QString informative;
        QStringList buttons;
    };

    explicit BoxAnswerer(const QString& answer)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // answered_ keeps a box that is still modal after its click from being recorded and
            // clicked twice.
            if (!box || box == answered_)
                return;
            answered_ = box;
            Seen seen{box->text(), box->informativeText(), {}};
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                seen.buttons << button->text();
                if (button->text() == answer)
                    chosen = button;
            }
            boxes.push_back(seen);
            if (chosen) {
                chosen->click();
            } else {
                ADD_FAILURE() << "no button " << answer.toStdString();
                box->reject();   // the test goes on
            }
        });
        timer_.start(5);
    }

    std::vector<Seen> boxes;

private:
    // The timer is a member, so polling stops when the answerer goes out of scope.
    QTimer timer_;
    QMessageBox* answered_ = nullptr;
};

// Runs the queued reactions (and any box they open).
void settle()
{
    // Waits 20 ms, longer than the answerer's 5 ms poll, so queued slots run and any box they open
    // gets answered.
    QTest::qWait(20);
}

class UpdateController : public testing::Test {
protected:
    void SetUp() override
    {
        env();
        // Clears stored settings so that a skipped version from an earlier test cannot hide an
        // offer.
        QSettings().clear();
        // The window the dialogs are centred over.
        main_.setGeometry(300, 200, 900, 700);
        main_.show();
    }

    // Destroys the controller while the manager it was given and the main window still exist.
    void TearDown() override { controller_.reset(); }

    // A manager of version `version` (of the product, so automatic updates
    // unavailable) and its controller.
    Manager& start(const std::string& appcast = "", const char* version = "2.0.1.1055",
                   const QString& site = QStringLiteral("https://framory.test/site"),
                   const QString& support = QStringLiteral("MAILTO:help@framory.test"))
    {
        // Each call replaces the manager and its controller; the failure-box test calls this once
        // per case.
        manager_ = QSharedPointer<Manager>::create(QStringLiteral("framory"), QStringLiteral("Framory"),
                                                   QString::fromLatin1(version), QString::fromStdString(appcast),
                                                   env().context, env().pool);
        manager_->setAutoUpdateAvailable(false);
        controller_ = std::make_unique<ManagerController>(manager_, site, support);
        return *manager_;
    }

    // The release `name` (version 2.0.0) and its appcast on the plain server.
    std::string publish(const std::string& name, const std::string& path = "/")
    {
        const std::string archive = name + ".zip";
        // A path other than "/" passes 4 << 20 = 4194304; the slow test describes that as 4 MB
        // served at 512 kB/s.
        const std::string md5 =
            env().site.addRelease(archive, false, "framory", "framory", env().homePath + "/" + name + ".args",
                                  path == "/" ? 0 : 4 << 20);
        // The appcast's enclosure points at the archive under `path`, while the returned appcast
        // URL is always at the root.
        env().site.addAppcast(name + ".xml", env().site.plain().url(path + archive), false, md5);
        return env().site.plain().url("/" + name + ".xml");
    }

    // A check started by the user, up to the offer.
    UpdateView* offer(Manager& manager)
    {
        // The false argument marks the check as started by the user, per the comment above.
        manager.check(false);
        EXPECT_TRUE(waitFor([] { return !shownWindows<UpdateView>().isEmpty(); }));
        return only<UpdateView>();
    }

    QMainWindow main_;
    QSharedPointer<Manager> manager_;
    std::unique_ptr<ManagerController> controller_;
};

// Checks for a single child timer of 10800000 ms, which is 3 × 3600 × 1000, repeating and already
// running.
TEST_F(UpdateController, ChecksEveryThreeHoursWithAChildTimer)
{
    start();
    const QList<QTimer*> timers = controller_->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.front()->interval(), 10800000);
    EXPECT_FALSE(timers.front()->isSingleShot());
    EXPECT_TRUE(timers.front()->isActive());
}

// Drives the manager's signals by hand, without any network, and follows which of the two windows
// is shown after each one.
TEST_F(UpdateController, EachManagerSignalOpensOrClosesTheRightWindow)
{
    Manager& manager = start();
    BoxAnswerer answerer(QStringLiteral("OK"));

    emit manager.checkStarted();
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty()) << "queued: nothing before the event loop";
    settle();
    DownloadView* progress = only<DownloadView>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(title(progress), "Checking for update...");
    EXPECT_TRUE(progress->property("isCenteredInActiveWindow").toBool());
    // Placed by its size before showing; its layout may still grow it a little.
    EXPECT_LE((progress->frameGeometry().center() - main_.frameGeometry().center()).manhattanLength(), 24);

    // Progress reactions run at once; completions are queued.
    emit manager.downloadProgress(2500000, 10000000);
    EXPECT_EQ(title(progress), "Downloading update...");
    // Byte counts are shown in decimal megabytes: 2500000 bytes is 2.5 MB.
    EXPECT_EQ(child<QLabel>(progress, "progressLabel")->text(), "2.5 MB of 10 MB");
    emit manager.extractProgress(40);
    EXPECT_EQ(child<QProgressBar>(progress, "progressBar")->value(), 40);
    emit manager.extractCompleted();
    // The title was set at once by the extract progress; the completion's "Ready to Install" waits
    // for the event loop.
    EXPECT_EQ(title(progress), "Extracting...");
    settle();
    EXPECT_EQ(title(progress), "Ready to Install");
    // Escape asks the manager to cancel; the dialog stays for its answer.
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_EQ(only<DownloadView>(), progress);

    // An offer replaces the progress dialog.
    emit manager.updateAvailable(offeredPatch(kRelease));
    settle();
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
    UpdateView* offer = only<UpdateView>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(title(offer), "A new version of Framory is available!");
    EXPECT_TRUE(offer->autoUpdateBox()->isHidden());
    // With the box hidden, the spacer takes its place at a fixed 5 by 0.
    EXPECT_EQ(offer->autoUpdateBoxSpacer()->sizeHint(), QSize(5, 0));
    EXPECT_EQ(offer->autoUpdateBoxSpacer()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(offer->autoUpdateBoxSpacer()->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(offer->property("isCenteredInActiveWindow").toBool());

    // A check while the offer is open: both windows, until the result.
    emit manager.checkStarted();
    settle();
    EXPECT_EQ(shownWindows<DownloadView>().size(), 1);
    EXPECT_EQ(shownWindows<UpdateView>().size(), 1);
    emit manager.updateNotAvailable();
    settle();
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
    EXPECT_TRUE(shownWindows<UpdateView>().isEmpty());
    // Only the not-available result opens a box, which has a single OK button.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "You're up-to-date!");
    EXPECT_EQ(answerer.boxes[0].informative, "Framory 2.0.1.1055 is currently the newest version available.");
    EXPECT_EQ(answerer.boxes[0].buttons, QStringList{"OK"});

    // A cancel closes both windows and says nothing.
    emit manager.updateAvailable(offeredPatch(kRelease));
    emit manager.checkStarted();
    settle();
    emit manager.updateFailed(Manager::CancelError, QStringLiteral("cancelled"));
    settle();
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
    EXPECT_TRUE(shownWindows<UpdateView>().isEmpty());
    // The count is still the one box from before, so the cancel added none.
    EXPECT_EQ(answerer.boxes.size(), 1u);
    // With no progress dialog, progress changes nothing.
    emit manager.downloadProgress(1, 2);
    emit manager.extractProgress(3);
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
}

// Each failure gives one box whose informative text carries the error's number and description; of
// the three answers, only View Site opens the site.
TEST_F(UpdateController, AFailureShowsTheBoxWithTheErrorAndViewSiteOpensTheSite)
{
    Manager& manager = start();
    UrlRecorder recorder;
    const QString prefix =
        QStringLiteral("Please download and install it manually from our site or contact us via help@framory.test.\n\n");
    // The numbers the cases expect are 5 for a decompress error, 4 for a file-system error and 1
    // for a network error; an empty description leaves no comma.
    const struct {
        Manager::Error error;
        const char* description;
        const char* answer;
        QString informative;
    } cases[] = {
        {Manager::DecompressError, "", "Close", prefix + "error 5"},
        {Manager::FileSystemError, "disk full", "Close", prefix + "error 4, disk full"},
        {Manager::NetworkError, "Host not found", "View Site", prefix + "error 1, Host not found"},
    };
    for (const auto& c : cases) {
        BoxAnswerer answerer(QString::fromLatin1(c.answer));
        emit manager.checkStarted();
        emit manager.updateFailed(c.error, QString::fromLatin1(c.description));
        settle();
        EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
        ASSERT_EQ(answerer.boxes.size(), 1u) << c.informative.toStdString();
        EXPECT_EQ(answerer.boxes[0].text, "Can't automatically update application!");
        EXPECT_EQ(answerer.boxes[0].informative, c.informative);
        EXPECT_EQ(answerer.boxes[0].buttons, (QStringList{"View Site", "Close"}));
    }
    // The one URL is from the network case, the only one answered with View Site.
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://framory.test/site"))});
}

// Which buttons and sentences the failure box shows depends on whether a site and a support
// address are set; a "mailto:" with no address counts as none.
TEST_F(UpdateController, TheFailureBoxOffersOnlyTheConfiguredAddresses)
{
    UrlRecorder recorder;
    const struct {
        const char* site;
        const char* support;
        QString informative;
        QStringList buttons;
    } cases[] = {
        {"", "", "error 5, damaged", {"OK"}},
        {"", "mailto:", "error 5, damaged", {"OK"}},
        {"https://framory.test/site", "",
         "Please download and install it manually from our site.\n\nerror 5, damaged", {"View Site", "Close"}},
        {"", "mailto:help@framory.test",
         "Please download and install it manually from our site or contact us via help@framory.test.\n\n"
         "error 5, damaged",
         {"OK"}},
    };
    for (const auto& c : cases) {
        Manager& manager = start("", "2.0.1.1055", QLatin1String(c.site), QLatin1String(c.support));
        // The first listed button is clicked; only the case with a site answers "View Site", which
        // gives the single recorded URL.
        BoxAnswerer answerer(c.buttons.front());
        emit manager.updateFailed(Manager::DecompressError, QStringLiteral("damaged"));
        settle();
        ASSERT_EQ(answerer.boxes.size(), 1u) << c.site << " " << c.support;
        EXPECT_EQ(answerer.boxes[0].informative, c.informative);
        EXPECT_EQ(answerer.boxes[0].buttons, c.buttons);
    }
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://framory.test/site"))});
}

// Clicking the check box turns automatic updates on, and turning them off in the manager unchecks
// the box.
TEST_F(UpdateController, TheCheckBoxFollowsAutomaticUpdatesBothWaysWhenAvailable)
{
    Manager& manager = start();
    manager.setAutoUpdateAvailable(true);
    emit manager.updateAvailable(offeredPatch(kRelease));
    settle();
    UpdateView* offer = only<UpdateView>();
    ASSERT_NE(offer, nullptr);
    QCheckBox* box = offer->autoUpdateBox();
    EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(manager.isAutoUpdateEnabled());
    manager.setAutoUpdateEnabled(false);
    EXPECT_FALSE(box->isChecked());

    // A manual release hides it even so.
    emit manager.updateAvailable(offeredPatch(kManualRelease));
    settle();
    offer = only<UpdateView>();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->autoUpdateBox()->isHidden());
}

// Skip stores the release's version (2.0.0, from publish) and Later stores an empty one; neither
// downloads the archive.
TEST_F(UpdateController, SkipStoresTheVersionAndLaterClearsIt)
{
    // The 1.0.0 version makes the published 2.0.0 release newer.
    Manager& manager = start(publish("choices"), "1.0.0");
    const QString key = QStringLiteral("SoftwareUpdate/skipVersion");
    UpdateView* view = offer(manager);
    ASSERT_NE(view, nullptr);
    child<QPushButton>(view, "skipButton")->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(QSettings().value(key).toString(), "2.0.0");

    view = offer(manager);
    ASSERT_NE(view, nullptr);
    child<QPushButton>(view, "laterButton")->click();
    EXPECT_TRUE(shownWindows<UpdateView>().isEmpty());
    EXPECT_EQ(QSettings().value(key).toString(), "");
    EXPECT_EQ(requestCount(env().site.plain(), "/choices.zip"), 0);
}

// Install closes the offer, downloads and extracts to "Ready to Install", and then the progress
// dialog's button asks the manager to quit.
TEST_F(UpdateController, InstallDownloadsUntilReadyAndHandsOver)
{
    Manager& manager = start(publish("install"), "1.0.0");
    UpdateView* view = offer(manager);
    ASSERT_NE(view, nullptr);
    child<QPushButton>(view, "actionButton")->click();
    EXPECT_TRUE(shownWindows<UpdateView>().isEmpty());
    DownloadView* progress = only<DownloadView>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(waitFor([&] { return title(progress) == "Ready to Install"; })) << title(progress).toStdString();
    EXPECT_TRUE(logged(env().site.plain(), "GET /install.zip 200"));

    QSignalSpy quit(&manager, &Manager::quitRequested);
    child<QPushButton>(progress, "actionButton")->click();
    // The quit request and the change to the installing state happen during the click itself; the
    // dialog closes only after the event loop runs.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(manager.state(), Manager::InstallingState);
    settle();
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
}

TEST_F(UpdateController, EscapeWhileDownloadingCancelsAndClosesWithoutABox)
{
    // 4 MB at 512 kB/s: still downloading when Escape comes.
    Manager& manager = start(publish("slow", "/slow/"), "1.0.0");
    // If a failure box appeared it would be answered and recorded, and the empty check at the end
    // would fail.
    BoxAnswerer answerer(QStringLiteral("Close"));
    UpdateView* view = offer(manager);
    ASSERT_NE(view, nullptr);
    child<QPushButton>(view, "actionButton")->click();
    DownloadView* progress = only<DownloadView>();
    ASSERT_NE(progress, nullptr);
    // Waits for the downloading state, so the Escape cancels a transfer in progress rather than
    // the check.
    ASSERT_TRUE(waitFor([&] { return manager.state() == Manager::DownloadingState; }));
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([] { return shownWindows<DownloadView>().isEmpty(); }));
    settle();
    // After the cancel, the manager is back in its idle state.
    EXPECT_EQ(manager.state(), Manager::NoUpdateState);
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(UpdateController, AManualOfferOpensItsAddressAndFetchesNothing)
{
    // Writes the appcast file straight into the site root rather than through publish, since a
    // manual release has no archive.
    writeFile(env().site.root() + "/manual.xml",
              "<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel>" + kManualRelease + "</channel></rss>\n");
    Manager& manager = start(env().site.plain().url("/manual.xml"));
    UrlRecorder recorder;
    UpdateView* view = offer(manager);
    ASSERT_NE(view, nullptr);
    QPushButton* action = child<QPushButton>(view, "actionButton");
    EXPECT_EQ(action->text(), "Download Update");
    // Takes the request count after the offer, so that any fetch caused by the click would raise
    // it.
    const std::size_t requests = env().site.plain().requests().size();
    action->click();
    settle();
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://framory.test/get"))});
    EXPECT_TRUE(shownWindows<UpdateView>().isEmpty());
    EXPECT_TRUE(shownWindows<DownloadView>().isEmpty());
    EXPECT_EQ(env().site.plain().requests().size(), requests);
}

// Measures from just before the controller is created until the server sees the appcast request.
TEST_F(UpdateController, TheFirstSilentCheckComesTenSecondsAfterCreationAndOffers)
{
    const std::string appcast = publish("first");
    const int before = requestCount(env().site.plain(), "/first.xml");
    QElapsedTimer clock;
    clock.start();
    start(appcast, "1.0.0");
    // Waits up to 30 s, well beyond the expected 10 s.
    ASSERT_TRUE(waitFor([&] { return requestCount(env().site.plain(), "/first.xml") > before; }, 30000));
    const qint64 elapsed = clock.elapsed();
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(elapsed, 9500);
    EXPECT_LE(elapsed, 15000);
    // This product installs nothing by itself: the silent check offers.
    EXPECT_TRUE(waitFor([] { return !shownWindows<UpdateView>().isEmpty(); }));
}

} // namespace
