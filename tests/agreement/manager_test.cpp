// Agreement::Manager and its dialog: acceptance from the settings under the
// key with the version character, the agreement file looked up in the
// application's Resources folder, the user's answer in the dialog (a timer
// presses the buttons), the dialog's form, and a screenshot under Xvfb.
#include "Agreement/AgreementView.h"
#include "Agreement/Manager.h"

#include "support/app_log_file.h"
#include "support/qt/colour_count.h"
#include "support/qt/service_fixture.h"
#include "support/qt/xvfb.h"
#include "support/run_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

#include <unistd.h>

#include <functional>

using Agreement::Manager;

namespace {

using framory::test::occurrences;

// Each test starts with a fresh Manager named "framory" with the file base name "eula". The answer
// variable is unset and there is no Resources folder, so every case sets up only what it needs.
class AgreementManager : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // A leftover answer would decide validate before the file lookup, so it is cleared on both
        // ends of each test.
        qunsetenv("FRAMORY_AGREEMENT_ANSWER");
        resources_ = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
        // agreementFile looks in this folder next to the test binary, and so do all the tests;
        // removing it makes "no agreement file" the starting state.
        QDir(resources_).removeRecursively();
        Base::SafeSingletonWithArgs<Manager>::initialize(QStringLiteral("framory"), QStringLiteral("eula"));
    }
    void TearDown() override
    {
        qunsetenv("FRAMORY_AGREEMENT_ANSWER");
        // The singleton is destroyed so that the next SetUp's initialize builds a new one.
        destroy<Manager>();
        QDir(resources_).removeRecursively();
    }

    static Manager& manager() { return *Manager::instance(); }

    void writeAgreement(const QString& name, const QByteArray& text) const
    {
        // ASSERT_TRUE inside this void helper returns only from the helper, not from the test,
        // when the file cannot be opened.
        QDir().mkpath(resources_);
        QFile file(resources_ + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Runs validate while `answer` handles the dialog once it is up; the
    // dialog's text is kept.
    bool validateAnswering(const std::function<void(Agreement::AgreementView&)>& answer)
    {
        // The timer fires from inside the modal event loop that the dialog runs during validate.
        // It stops before answering, so the answer runs once; if no dialog ever appears, the
        // lambda never answers.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* view = qobject_cast<Agreement::AgreementView*>(QApplication::activeModalWidget())) {
                poll.stop();
                // The text is read before the answer closes the dialog. This relies on the view
                // having a child named "agreementText".
                shownText = view->findChild<QTextEdit*>(QStringLiteral("agreementText"))->toPlainText();
                answer(*view);
            }
        });
        poll.start();
        return manager().validate();
    }

    static void press(Agreement::AgreementView& view, const char* button)
    {
        // Buttons are found by object name: "acceptButton" or "cancelButton".
        view.findChild<QPushButton*>(QLatin1String(button))->click();
    }

    QString resources_;
    QString shownText;
};

TEST_F(AgreementManager, TheKeyCarriesTheVersionAsOneCharacter)
{
    // The version goes into the key as the character with code 1, not as the digit "1".
    EXPECT_EQ(manager().agreemeentKey(), QStringLiteral("Agreement/framory_v") + QChar(1));
    QSettings().setValue(QStringLiteral("Agreement/framory_v1"), true);   // the digit is another key
    EXPECT_FALSE(manager().isAccepted());
}

TEST_F(AgreementManager, WithoutAnAgreementFileEveryRunGoesOnAndNothingIsStored)
{
    framory::test::AppLogFile log;
    // validate is called twice to show that nothing is stored: each run looks again and logs
    // again, hence 2 lines.
    EXPECT_TRUE(manager().validate());
    EXPECT_TRUE(manager().validate());
    EXPECT_FALSE(manager().isAccepted());
    EXPECT_EQ(occurrences(log.text(), "Agreement not found"), 2);
}

TEST_F(AgreementManager, AcceptedBeforeAsksNothingAndLogsNothing)
{
    writeAgreement(QStringLiteral("eula.txt"), "Terms");
    QSettings().setValue(manager().agreemeentKey(), true);
    framory::test::AppLogFile log;
    EXPECT_TRUE(manager().validate());
    // Not a single log line may mention the agreement once acceptance is stored.
    EXPECT_EQ(log.text().find("Agreement"), std::string::npos);
}

TEST_F(AgreementManager, AcceptInTheDialogStoresTrueLogsAndSignals)
{
    // A non-ASCII UTF-8 sequence checks that the file is shown decoded as UTF-8.
    writeAgreement(QStringLiteral("eula.txt"), "Terms of use\n\xc3\xa4");
    QSignalSpy accepted(&manager(), &Manager::acceptedChanged);
    framory::test::AppLogFile log;
    EXPECT_TRUE(validateAnswering([](Agreement::AgreementView& view) { press(view, "acceptButton"); }));
    EXPECT_EQ(shownText, QString::fromUtf8("Terms of use\n\xc3\xa4"));
    EXPECT_TRUE(manager().isAccepted());
    // The raw key is read as well, so the stored value itself is checked and not only isAccepted.
    EXPECT_TRUE(QSettings().value(QStringLiteral("Agreement/framory_v") + QChar(1)).toBool());
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_NE(log.text().find("Agreement accepted"), std::string::npos);
}

TEST_F(AgreementManager, CancelOrClosingTheDialogRejectsAndStoresNothing)
{
    writeAgreement(QStringLiteral("eula"), "Terms");
    // Two ways to refuse: the Cancel button and closing the window. Each round gets its own spy
    // and log, so counts do not carry over.
    for (const auto& answer : std::vector<std::function<void(Agreement::AgreementView&)>>{
             [](Agreement::AgreementView& view) { press(view, "cancelButton"); },
             [](Agreement::AgreementView& view) { view.close(); }}) {
        QSignalSpy accepted(&manager(), &Manager::acceptedChanged);
        framory::test::AppLogFile log;
        EXPECT_FALSE(validateAnswering(answer));
        EXPECT_EQ(shownText, "Terms");
        // contains rather than value: refusing must leave no key at all, not even a stored false.
        EXPECT_FALSE(QSettings().contains(manager().agreemeentKey()));
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_NE(log.text().find("Agreement rejected"), std::string::npos);
    }
}

TEST_F(AgreementManager, TheTxtFileWinsAndTheTextEndsAtItsFirstNul)
{
    writeAgreement(QStringLiteral("eula"), "without extension");
    // The length 22 is given so that the NUL and what follows are written: 10 bytes of "shown
    // part", 1 NUL, 11 bytes of "hidden part".
    writeAgreement(QStringLiteral("eula.txt"), QByteArray("shown part\0hidden part", 22));
    EXPECT_TRUE(validateAnswering([](Agreement::AgreementView& view) { press(view, "acceptButton"); }));
    EXPECT_EQ(shownText, "shown part");
}

// The order matters: once "accept" has stored true, validate returns before it reads the variable,
// so "decline" is tried first.
TEST_F(AgreementManager, TheProcessTestAnswerStandsForTheDialog)
{
    writeAgreement(QStringLiteral("eula.txt"), "Terms");
    qputenv("FRAMORY_AGREEMENT_ANSWER", "decline");
    EXPECT_FALSE(manager().validate());
    EXPECT_FALSE(manager().isAccepted());
    qputenv("FRAMORY_AGREEMENT_ANSWER", "accept");
    EXPECT_TRUE(manager().validate());
    EXPECT_TRUE(manager().isAccepted());
}

TEST(AgreementView, TheFormHasItsSizesNamesTabOrderAndTexts)
{
    // A path that does not exist checks the form without any agreement text.
    Agreement::AgreementView view(QStringLiteral("/nonexistent/eula.txt"));
    EXPECT_EQ(view.objectName(), "AgreementView");
    EXPECT_EQ(view.size(), QSize(540, 420));
    EXPECT_EQ(view.minimumSize(), QSize(540, 300));
    EXPECT_EQ(view.windowTitle(), "Agreement");
    EXPECT_TRUE(view.windowFlags() & Qt::CustomizeWindowHint);

    auto* text = view.findChild<QTextEdit*>(QStringLiteral("agreementText"));
    auto* cancel = view.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* accept = view.findChild<QPushButton*>(QStringLiteral("acceptButton"));
    ASSERT_TRUE(text && cancel && accept);
    EXPECT_TRUE(text->toPlainText().isEmpty()) << "an unreadable file leaves the text empty";
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->tabChangesFocus());
    EXPECT_EQ(text->minimumSize(), QSize(460, 160));
    EXPECT_EQ(text->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(accept->text(), "Accept");
    EXPECT_TRUE(accept->isDefault());
    EXPECT_FALSE(cancel->isDefault());

    auto* grid = qobject_cast<QGridLayout*>(view.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), "gridLayout");
    EXPECT_EQ(grid->contentsMargins(), QMargins(20, 16, 20, 20));
    EXPECT_EQ(grid->horizontalSpacing(), 0);
    EXPECT_EQ(grid->verticalSpacing(), 0);
    EXPECT_EQ(grid->rowStretch(0), 1);
    EXPECT_EQ(grid->columnStretch(1), 1);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(text), &row, &column, &rowSpan, &columnSpan);
    // The text spans row 0 over columns 0 to 4; the buttons sit on row 2 with spacers between
    // them.
    EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 5}));
    grid->getItemPosition(grid->indexOf(cancel), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QList<int>({row, column}), QList<int>({2, 2}));
    grid->getItemPosition(grid->indexOf(accept), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QList<int>({row, column}), QList<int>({2, 4}));
    // The three spacers: (row, column) -> size hint and policies.
    struct Spacer { int row, column; QSize hint; QSizePolicy::Policy horizontal, vertical; };
    for (const Spacer& s : {Spacer{1, 0, {10, 10}, QSizePolicy::Minimum, QSizePolicy::Fixed},
                            Spacer{2, 1, {1, 10}, QSizePolicy::Expanding, QSizePolicy::Minimum},
                            Spacer{2, 3, {12, 10}, QSizePolicy::Fixed, QSizePolicy::Minimum}}) {
        // spacerItem() is null for an item that is not a spacer, which the next assertion reports
        // with its position.
        QSpacerItem* spacer = grid->itemAtPosition(s.row, s.column)->spacerItem();
        ASSERT_NE(spacer, nullptr) << s.row << "," << s.column;
        EXPECT_EQ(spacer->sizeHint(), s.hint) << s.row << "," << s.column;
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), s.horizontal) << s.row << "," << s.column;
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), s.vertical) << s.row << "," << s.column;
    }

    // The next widget that Tab stops at.
    const auto nextStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        // Widgets that Tab skips are passed over; getting back to `from` means that no other stop
        // exists.
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextStop(text), cancel);
    EXPECT_EQ(nextStop(cancel), accept);
}

// Runs in a child process on Xvfb only (FRAMORY_AGREEMENT_SHOT names the
// screenshot): the dialog over an agreement text, photographed from the
// screen, then accepted.
TEST(AgreementScreenshotChild, ShowsTheDialog)
{
    // Without the variable the test passes doing nothing, so a normal run of the whole binary
    // skips it.
    const QString shot = qEnvironmentVariable("FRAMORY_AGREEMENT_SHOT");
    if (shot.isEmpty())
        return;
    const QString path = qEnvironmentVariable("FRAMORY_AGREEMENT_TEXT");
    Agreement::AgreementView view(path);
    view.show();
    // Photographed once the X server holds the painted dialog: text and buttons give many colours.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Window 0 grabs the whole screen, which is then cropped to the dialog's frame plus 10
        // pixels on each side.
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0)
                                 .copy(view.frameGeometry().adjusted(-10, -10, 10, 10))
                                 .toImage();
        // Fewer than 8 colours means the dialog is not painted yet; at 50 ms per try, 1200 tries
        // allow 60 s, after which whatever was grabbed is saved.
        if (framory::test::colourCount(image) < 8 && ++tries < 1200)
            return;
        poll.stop();
        image.save(shot);
        // Clicking Accept ends exec with QDialog::Accepted, which the test expects.
        view.findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
    });
    poll.start(50);
    EXPECT_EQ(view.exec(), QDialog::Accepted);
}

TEST(AgreementScreenshot, TheDialogOnAnXServer)
{
    const QString missing = framory::test::missingTools({QStringLiteral("Xvfb")});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    framory::test::Xvfb server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(FRAMORY_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const QString shot = shots + QStringLiteral("/agreement-dialog.png");
    QFile::remove(shot);
    const QString text = shots + QStringLiteral("/agreement-text.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 30; ++i)
            file.write(QByteArray("Section ") + QByteArray::number(i) +
                       ". The licensor grants you a personal licence to use this software.\n");
    }
    // readlink adds no terminating NUL; the zero-filled buffer and the size minus one keep the
    // path terminated.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The same test binary runs again through env: DISPLAY points at the Xvfb server, the platform
    // is xcb, leak detection is off, and the filter selects only the child test.
    const framory::test::ProcessResult child = framory::test::runProcess(
        {"env", "DISPLAY=" + server.display().toStdString(), "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0",
         "FRAMORY_AGREEMENT_SHOT=" + shot.toStdString(), "FRAMORY_AGREEMENT_TEXT=" + text.toStdString(), self,
         "--gtest_filter=AgreementScreenshotChild.*"});
    ASSERT_EQ(child.exitCode, 0) << child.output << child.errors;
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    // The grab includes the frame and a 10-pixel margin, so it must be at least the dialog's 540
    // by 420.
    EXPECT_GE(image.width(), 540);
    EXPECT_GE(image.height(), 420);
}

} // namespace
