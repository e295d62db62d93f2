// The progress dialog's states and Escape, the message box's buttons, and
// the installer run's windows, offscreen.
#include "SoftwareUpdate/DownloadView.h"
#include "SoftwareUpdate/Installer.h"
#include "SoftwareUpdate/InstallerController.h"
#include "SoftwareUpdate/OvMessageBox.h"
#include "SoftwareUpdate/Parameters.h"

#include "shown_windows.h"

#include "support/qt/qt_print.h"
#include "support/qt/url_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

using SoftwareUpdate::DownloadView;
using SoftwareUpdate::Installer;
using SoftwareUpdate::OvMessageBox;

// Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only compile in functions
// returning void. A missing child is therefore reported by its name, and the caller still gets
// null back.
template <typename T>
T* child(const QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// What the dialog shows: title, bar, size text (empty when hidden), and the
// buttons as "shown", "hidden" or "disabled".
struct Shown {
    QString title;
    // The progress bar's value as the dialog holds it, e.g. 25 for 2.5 MB of 10 MB.
    int bar;
    QString size;
    // Points at one of buttonState's string literals, so the test compares it with EXPECT_STREQ
    // rather than by pointer.
    const char* cancel;
    const char* action;
};

// Uses isHidden rather than isVisible because these views are never shown, so isVisible would be
// false for every button. Hidden wins over disabled: a hidden, disabled button reads "hidden".
const char* buttonState(const QPushButton* button)
{
    return button->isHidden() ? "hidden" : button->isEnabled() ? "shown" : "disabled";
}

// A hidden size label reads as an empty QString. A case expecting "" is therefore met both by a
// hidden label and by an empty one.
Shown shownBy(const DownloadView& view)
{
    const auto* size = child<QLabel>(view, "progressLabel");
    return {child<QLabel>(view, "titleLabel")->text(), child<QProgressBar>(view, "progressBar")->value(),
            size->isHidden() ? QString() : size->text(), buttonState(child<QPushButton>(view, "cancelButton")),
            buttonState(child<QPushButton>(view, "actionButton"))};
}

// Each case is applied to a fresh view once with Cancel allowed and once without. Example:
// progress 2500000 of 10000000 must give bar 25 and "2.5 MB of 10 MB". A zero total must leave the
// bar at 0 and hide the size. The last case checks that a check starting after an install still
// leaves Cancel disabled.
TEST(DownloadView, EachStateSetsTitleBarSizeAndButtons)
{
    const struct {
        const char* name;
        std::function<void(DownloadView&)> apply;
        // With Cancel allowed; without, Cancel is hidden in every state.
        Shown allowed;
    } cases[] = {
        {"check", [](DownloadView& v) { v.processCheckStarted(); },
         {"Checking for update...", 100, "", "shown", "hidden"}},
        {"download", [](DownloadView& v) { v.processDownloadProgress(2500000, 10000000); },
         {"Downloading update...", 25, "2.5 MB of 10 MB", "shown", "hidden"}},
        {"download without total", [](DownloadView& v) { v.processDownloadProgress(2500000, 0); },
         {"Downloading update...", 0, "", "shown", "hidden"}},
        {"download completed keeps the download",
         [](DownloadView& v) { v.processDownloadProgress(5000000, 10000000); v.processDownloadCompleted(); },
         {"Downloading update...", 50, "5 MB of 10 MB", "shown", "hidden"}},
        {"extract", [](DownloadView& v) { v.processDownloadProgress(1, 2); v.processExtractProgress(42); },
         {"Extracting...", 42, "", "shown", "hidden"}},
        {"ready", [](DownloadView& v) { v.processExtractCompleted(); },
         {"Ready to Install", 100, "", "hidden", "shown"}},
        {"installing", [](DownloadView& v) { v.processInstallStarted(); },
         {"Installing...", 100, "", "disabled", "hidden"}},
        {"installing keeps Cancel disabled",
         [](DownloadView& v) { v.processInstallStarted(); v.processCheckStarted(); },
         {"Checking for update...", 100, "", "disabled", "hidden"}},
    };
    for (const auto& c : cases) {
        for (const bool allowed : {true, false}) {
            // A new view for each run, so no state from one case carries into the next.
            DownloadView view(allowed);
            c.apply(view);
            const Shown shown = shownBy(view);
            EXPECT_EQ(shown.title, c.allowed.title) << c.name;
            EXPECT_EQ(shown.bar, c.allowed.bar) << c.name;
            EXPECT_EQ(shown.size, c.allowed.size) << c.name;
            // Only the Cancel expectation depends on `allowed`: without it Cancel must read
            // "hidden" whatever the case expects.
            EXPECT_STREQ(shown.cancel, allowed ? c.allowed.cancel : "hidden") << c.name << ", allowed " << allowed;
            EXPECT_STREQ(shown.action, c.allowed.action) << c.name;
        }
    }
}

TEST(DownloadView, HasTheFormsFixedWidthAndTitle)
{
    DownloadView view(true);
    EXPECT_EQ(view.windowTitle(), "Software Update");
    // Equal minimum and maximum widths mean the width is pinned at 420.
    EXPECT_EQ(view.minimumWidth(), 420);
    EXPECT_EQ(view.maximumWidth(), 420);
    EXPECT_FALSE(view.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(child<QPushButton>(view, "actionButton")->isDefault());
}

// Escape must emit cancelSelected on every press without hiding the view. After the action button
// was clicked, Escape must emit nothing. Hiding and showing the view must make Escape count again.
TEST(DownloadView, EscapeAsksToCancelAtEachPressUntilAButtonWasClicked)
{
    DownloadView view(true);
    // Puts the view in the ready state, where the table expects the action button to be visible
    // and enabled, so the click below reaches it.
    view.processExtractCompleted();
    view.show();
    QSignalSpy cancels(&view, &DownloadView::cancelSelected);
    QSignalSpy installs(&view, &DownloadView::installSelected);
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 2);
    EXPECT_TRUE(view.isVisible());

    QTest::mouseClick(child<QPushButton>(view, "actionButton"), Qt::LeftButton);
    EXPECT_EQ(installs.count(), 1);
    QTest::keyClick(&view, Qt::Key_Escape);
    // Still two: the press after the install click added no cancel.
    EXPECT_EQ(cancels.count(), 2);
    EXPECT_TRUE(view.isVisible());

    // Shown again, Escape counts again.
    view.hide();
    // The hide/show cycle is what re-arms Escape, as the next count of 3 checks.
    view.show();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 3);
}

// Runs `press` on the message box once it is up; returns what the box returned.
int answerBox(const QString& action, const std::function<void(QMessageBox*)>& press)
{
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        press(box);
    });
    return OvMessageBox::showMessage(QStringLiteral("Main"), QStringLiteral("More"), action);
}

// Matches the exact button text and returns the first match. When nothing matches, it adds a
// failure naming the text and returns null.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// With an action text, the action button is position 0 and Close is 1, and Escape returns 1 just
// as Close does. Without an action there is a single OK button at 0. That button is also the
// default, and the box carries the dialog title and an icon.
TEST(OvMessageBox, ReturnsThePositionOfTheButtonAndEscapeCountsAsTheLast)
{
    // The text is captured by value as a pointer to a string literal, so it outlives the returned
    // lambda.
    const auto click = [](const char* text) {
        return [text](QMessageBox* box) { buttonNamed(box, QString::fromLatin1(text))->click(); };
    };
    const auto escape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    EXPECT_EQ(answerBox(QStringLiteral("View Site"), click("View Site")), 0);
    EXPECT_EQ(answerBox(QStringLiteral("View Site"), click("Close")), 1);
    EXPECT_EQ(answerBox(QStringLiteral("View Site"), escape), 1);
    EXPECT_EQ(answerBox(QString(), click("OK")), 0);
    EXPECT_EQ(answerBox(QString(), [](QMessageBox* box) {
                  EXPECT_EQ(box->buttons().size(), 1);
                  EXPECT_EQ(box->windowTitle(), "Software Update");
                  EXPECT_FALSE(box->iconPixmap().isNull());
                  box->defaultButton()->click();
              }),
              0);
}

// Each bad option covers one case: no option, an empty path, a path that does not exist, and the
// filesystem root. In each, install() must emit quitRequested exactly once, never emit started,
// and leave no progress window shown by the controller.
TEST(Installer, WithoutAUsableInstallOptionOnlyAsksToQuit)
{
    const char* const invalid[] = {nullptr, "--suinstall=", "--suinstall=/nonexistent/Framory", "--suinstall=/"};
    for (const char* option : invalid) {
        QStringList arguments{QStringLiteral("framory")};
        if (option)
            arguments << QString::fromLatin1(option);
        auto installer = QSharedPointer<Installer>::create(
            QSharedPointer<SoftwareUpdate::Parameters>::create(arguments), QString());
        // The controller is built so the check at the end also covers its side: it must not open a
        // progress view when install never starts.
        SoftwareUpdate::InstallerController controller(installer, QString(), QString());
        QSignalSpy started(installer.data(), &Installer::started);
        QSignalSpy quit(installer.data(), &Installer::quitRequested);
        installer->install();
        EXPECT_EQ(started.count(), 0) << (option ? option : "no option");
        EXPECT_EQ(quit.count(), 1) << (option ? option : "no option");
        EXPECT_TRUE(framory::test::shownWindows<DownloadView>().isEmpty());
    }
}

TEST(InstallerController, AFailureShowsTheBoxAndViewSiteOpensTheSite)
{
    framory::test::UrlRecorder recorder;
    auto installer = QSharedPointer<Installer>::create(
        QSharedPointer<SoftwareUpdate::Parameters>::create(QStringList{QStringLiteral("framory")}), QString());
    SoftwareUpdate::InstallerController controller(installer, QStringLiteral("https://framory.test/site"),
                                                   QStringLiteral("MAILTO:help@framory.test"));
    // Emitting the installer's signals directly drives the controller without running an install.
    // Started must show exactly one DownloadView in the installing state, with Cancel disabled.
    emit installer->started();
    const QList<DownloadView*> progress = framory::test::shownWindows<DownloadView>();
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(shownBy(*progress.front()).title, "Installing...");
    EXPECT_STREQ(shownBy(*progress.front()).cancel, "disabled");
    QString informative;
    // The failure box is modal, so emitting failed blocks until the box closes. The queued lambda
    // reads the texts and clicks View Site from inside the box's loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Can't automatically update application!");
        informative = box->informativeText();
        buttonNamed(box, QStringLiteral("View Site"))->click();
    });
    // The expected text shows CopyDirectoryError as "Error 2". It shows the support address
    // without its scheme prefix and after the site sentence.
    emit installer->failed(Installer::CopyDirectoryError);
    EXPECT_EQ(informative, "Please download and install it manually from our site or contact us via "
                           "help@framory.test.\n\nError 2");
    // After View Site, the recorder must hold exactly the site address, and the progress window
    // must be gone.
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://framory.test/site"))});
    EXPECT_TRUE(framory::test::shownWindows<DownloadView>().isEmpty());

    // A cancel closes the window and shows nothing.
    emit installer->started();
    // A cancel must close the progress window without opening any box.
    emit installer->failed(Installer::CancelError);
    EXPECT_TRUE(framory::test::shownWindows<DownloadView>().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// With neither address given, the box must hold only the error line and a single OK button, and no
// URL may be opened.
TEST(InstallerController, WithoutAddressesTheFailureBoxOnlyTellsTheError)
{
    framory::test::UrlRecorder recorder;
    auto installer = QSharedPointer<Installer>::create(
        QSharedPointer<SoftwareUpdate::Parameters>::create(QStringList{QStringLiteral("framory")}), QString());
    SoftwareUpdate::InstallerController controller(installer, QString(), QString());
    QString informative;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        informative = box->informativeText();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->defaultButton()->click();
    });
    emit installer->failed(Installer::CopyDirectoryError);
    EXPECT_EQ(informative, "Error 2");
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_TRUE(recorder.urls.isEmpty());
}

} // namespace
