// The file, folder and message dialogs: start paths, remembered folders, the
// message box's answers, and placing a box over the active window.
#include "host_fixture.h"

#include "Mvvm/Qml/Dialog.h"
#include "Mvvm/Qml/DialogBackend.h"

#include "Gui/Window.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include <boost/filesystem.hpp>

namespace framory::test {
namespace {

using Mvvm::Qml::Dialog;
using Mvvm::Qml::DialogBackend;

// Answers the file dialogs with prepared paths and records what it was asked.
class AnsweringDialogs : public DialogBackend {
public:
    // Records the request as kind, caption, start path and filters, then returns the first
    // prepared answer. QStringList::value gives an empty string when no answer is prepared, and
    // the host treats that as a cancelled dialog.
    QString openFileName(const QString& caption, const QString& startPath, const QString& filters) override
    {
        asked << QStringList{QStringLiteral("open"), caption, startPath, filters};
        return answer.value(0);
    }
    // Returns every prepared path, so a test can check that a request for several files hands the
    // whole list back.
    QStringList openFileNames(const QString& caption, const QString& startPath, const QString& filters) override
    {
        asked << QStringList{QStringLiteral("open many"), caption, startPath, filters};
        return answer;
    }
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filters) override
    {
        asked << QStringList{QStringLiteral("save"), caption, startPath, filters};
        return answer.value(0);
    }
    // Records only three entries, so index 2 holds the start folder here, just as it holds the
    // start path for the file requests.
    QString existingDirectory(const QString& caption, const QString& directory) override
    {
        asked << QStringList{QStringLiteral("folder"), caption, directory};
        return answer.value(0);
    }
    // Runs the box modally with exec, so a test can only answer it from inside the event loop, as
    // whenMessageBoxShows does.
    void runMessageBox(QMessageBox& box) override { box.exec(); }

    // Prepared reply to the next request; an empty list stands for cancelling.
    QStringList answer;
    // One entry per request, appended in call order; tests read the newest one with last().
    QList<QStringList> asked;
};

class MvvmSystemDialogs : public HostTest {
protected:
    // Once installed, the backend is owned by DialogBackend, and dialogs_ keeps a plain pointer to
    // reach it until TearDown. The application name "mvvm" is what the tests expect as the default
    // caption and as the message box title.
    void SetUp() override
    {
        HostTest::SetUp();
        auto dialogs = std::make_unique<AnsweringDialogs>();
        dialogs_ = dialogs.get();
        previous_ = DialogBackend::setCurrent(std::move(dialogs));
        QCoreApplication::setApplicationName(QStringLiteral("mvvm"));
    }
    void TearDown() override
    {
        // Puts the previous backend back before the base fixture tears down, so tests outside this
        // fixture do not answer through this fixture's backend.
        DialogBackend::setCurrent(std::move(previous_));
        HostTest::TearDown();
    }
    // Creates the folder and any missing parents under the temporary directory, or leaves an
    // existing one as it is, and returns its path.
    QString folder(const std::string& name) const
    {
        boost::filesystem::create_directories(dir_.path() / name);
        return QString::fromStdString((dir_.path() / name).string());
    }

    AnsweringDialogs* dialogs_ = nullptr;
    std::unique_ptr<DialogBackend> previous_;
};

TEST_F(MvvmSystemDialogs, SaveDialogStartsInTheRememberedFolder)
{
    const QString start = folder("start");
    const QString chosen = folder("chosen");
    // A link to the chosen folder: the folder is remembered by its real path.
    boost::filesystem::create_directory_symlink(chosen.toStdString(), dir_.file("link"));
    // The host gets start as the initial folder for every dialog kind.
    Dialog host(start);

    dialogs_->answer = QStringList{QString::fromStdString(dir_.file("link/show.mp4"))}; // need not exist
    // With an empty caption as the third argument and "show.mp4" as the default name, the save
    // dialog returns the backend's answer unchanged.
    EXPECT_EQ(host.showSaveDialog(QStringLiteral("MP4 (*.mp4)"), QString(), QString(), QStringLiteral("show.mp4")),
              dialogs_->answer.first());
    // On first use the start path is the start folder joined with the default name, and the
    // caption falls back to the application name.
    EXPECT_EQ(dialogs_->asked.last(), (QStringList{QStringLiteral("save"), QStringLiteral("mvvm"),
                                                   start + QDir::separator() + QStringLiteral("show.mp4"),
                                                   QStringLiteral("MP4 (*.mp4)")}));

    // Cancelled: the folder stays; an empty file name leaves the separator.
    dialogs_->answer.clear();
    EXPECT_EQ(host.showSaveDialog(QString(), QString(), QStringLiteral("Save as")), QString());
    // The third argument became the caption. The start path is the chosen folder reached through
    // the link, not the link itself.
    EXPECT_EQ(dialogs_->asked.last().mid(1, 2), (QStringList{QStringLiteral("Save as"), chosen + QDir::separator()}));
    host.showSaveDialog();
    // A second cancel, made with no arguments at all, still starts in the remembered folder.
    EXPECT_EQ(dialogs_->asked.last().at(2), chosen + QDir::separator());
}

TEST_F(MvvmSystemDialogs, OpenAndFolderDialogsRememberTheirOwnFolders)
{
    const QString start = folder("start");
    const QString photos = folder("photos");
    const QString music = folder("music");
    Dialog host(start);

    dialogs_->answer = QStringList{photos + QStringLiteral("/a.jpg"), photos + QStringLiteral("/b.jpg")};
    // With false as the first argument the host makes a request for several files and returns
    // every chosen path.
    EXPECT_EQ(host.showOpenDialog(false, QStringLiteral("Image Files (*.jpg *.jpeg)\nAll Files (*.*)")),
              dialogs_->answer);
    EXPECT_EQ(dialogs_->asked.last().at(0), QStringLiteral("open many"));
    EXPECT_EQ(dialogs_->asked.last().at(2), start + QStringLiteral("/*"));
    host.showOpenDialog();
    EXPECT_EQ(dialogs_->asked.last().at(0), QStringLiteral("open"));
    // The folder of the chosen files, photos, is now remembered for the next open request.
    EXPECT_EQ(dialogs_->asked.last().at(2), photos + QStringLiteral("/*"));
    // A given folder wins over the remembered one.
    host.showOpenDialog(true, QString(), music);
    EXPECT_EQ(dialogs_->asked.last().at(2), music + QStringLiteral("/*"));

    // A path that is not normalised: music/../music names the music folder.
    dialogs_->answer = QStringList{music + QStringLiteral("/../music")};
    // The host returns the answer exactly as the backend gave it.
    EXPECT_EQ(host.showDirectoryDialog(), dialogs_->answer.first());
    // The photos folder remembered by the open dialog does not carry over, so the folder dialog
    // still starts in start.
    EXPECT_EQ(dialogs_->asked.last().at(2), start); // folders are remembered apart
    host.showDirectoryDialog();
    // The folder remembered here is the normalised one, music, not music/../music.
    EXPECT_EQ(dialogs_->asked.last().at(2), music);
}

TEST_F(MvvmSystemDialogs, FoldersOfEachInstanceAreStoredByTheLastDestroyed)
{
    const QString first = folder("first");
    const QString second = folder("second");
    // Both destruction orders are tried, each with a fresh pair of hosts.
    for (const bool firstGoesLast : {true, false}) {
        SCOPED_TRACE(firstGoesLast ? "first destroyed last" : "second destroyed last");
        auto a = std::make_unique<Dialog>();
        auto b = std::make_unique<Dialog>();
        dialogs_->answer = QStringList{first};
        // Each host remembers its own folder: a holds first and b holds second.
        a->showDirectoryDialog();
        dialogs_->answer = QStringList{second};
        b->showDirectoryDialog();
        if (firstGoesLast) {
            b.reset();
            a.reset();
        } else {
            a.reset();
            b.reset();
        }
        // The default QSettings uses the names set by the fixture. The host destroyed last wrote
        // the key, so its folder is the one stored.
        EXPECT_EQ(QSettings().value(QStringLiteral("Dialog/dirDialogDirectory")).toString(),
                  firstGoesLast ? first : second);
    }
}

TEST_F(MvvmSystemDialogs, HostMadeBeforeTheApplicationNamesReadsTheSettingsOnFirstUse)
{
    const QString stored = folder("stored");
    // The names are blank when the host is constructed, so it cannot find the right settings at
    // that point.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QString());
    Dialog host;
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    QCoreApplication::setApplicationName(QStringLiteral("mvvm"));
    // Written only after the host exists, so the check below passes only if the host reads its
    // settings when first used.
    QSettings().setValue(QStringLiteral("Dialog/openDialogDirectory"), stored);
    QSettings().setValue(QStringLiteral("Dialog/mainWindowRect"), QRect(5, 6, 300, 200));

    host.showOpenDialog();
    EXPECT_EQ(dialogs_->asked.last().at(2), stored + QStringLiteral("/*"));
    const QString view = writeView(QStringLiteral("Main"), QStringLiteral("import QtQuick 2.15\nItem { width: 100; height: 80 }"));
    // The main window takes the stored rectangle instead of the view's own 100 by 80.
    host.showDialog(view, Dialog::MainWindow);
    ASSERT_TRUE(onlyView());
    EXPECT_EQ(onlyView()->geometry(), QRect(5, 6, 300, 200));
}

// Acts on the message box once it is up (checked every few milliseconds).
void whenMessageBoxShows(const std::function<void(QMessageBox*)>& act)
{
    // The timer has no parent and is freed by deleteLater once the box is found. Polling is needed
    // because runMessageBox blocks in exec.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                // The timer stops before acting, so act runs only once even if it spins the event
                // loop.
                timer->stop();
                timer->deleteLater();
                act(box);
                return;
            }
        }
    });
    timer->start(10);
}

TEST_F(MvvmSystemDialogs, MessageDialogAnswersWithTheClickedButton)
{
    const QVariantList buttons{QVariantMap{{QStringLiteral("text"), QStringLiteral("Quit")}, {QStringLiteral("role"), 0}},
                               QVariantMap{{QStringLiteral("text"), QStringLiteral("Cancel")}, {QStringLiteral("role"), 1}}};
    const struct {
        const char* name;
        std::function<void(QMessageBox*)> act;
        int answer;
    } cases[] = {
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 1},
        {"Return takes the default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 0},
        {"closed", [](QMessageBox* box) { box->close(); }, -1},
        {"click", [](QMessageBox* box) { box->buttons().at(1)->click(); }, 1},
    };
    // Offscreen windows take no size hints.
    expectWarning(QStringLiteral("does not support propagateSizeHints()"));
    Dialog host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        // title is captured by reference. exec blocks until the box is answered, so title is set
        // before the check below reads it.
        whenMessageBoxShows([&](QMessageBox* box) {
            title = box->windowTitle() + QLatin1Char('|') + box->text();
            c.act(box);
        });
        // After the buttons come the default index 0 and the escape index 1. So Return answers 0,
        // Escape answers 1, and closing the box without a button answers -1. The empty title
        // argument leaves the application name as the window title.
        EXPECT_EQ(host.showMessageDialog(QStringLiteral("Quit now?"), Dialog::QuestionIcon, QString(), buttons, 0, 1), c.answer);
        EXPECT_EQ(title, QStringLiteral("mvvm|Quit now?"));
    }
}

TEST_F(MvvmSystemDialogs, CenterInActiveWindowNeedsAWindow)
{
    QWidget box;
    box.move(33, 44);
    // No window is shown yet, so there is nothing to centre over. The call reports false and
    // leaves the box where it was.
    EXPECT_FALSE(Gui::Window::centerInActiveWindow(&box, true));
    EXPECT_EQ(box.pos(), QPoint(33, 44));

    QWidget main;
    main.setGeometry(100, 100, 400, 300);
    main.show();
    box.resize(100, 50);
    // Once main is shown, there is a window to centre over and the call succeeds.
    EXPECT_TRUE(Gui::Window::centerInActiveWindow(&box, false));
    // Integer halves: within a pixel each way.
    EXPECT_LE((box.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
}

} // namespace
} // namespace framory::test

namespace framory::test {
namespace {

TEST(MvvmWindowPlacement, CenterInDesktopOnlyMovesWhatIsOffScreenUnlessForced)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Top-left corner of a 200 by 100 widget centred on the primary screen. On a 1920 by 1080
    // screen that is (860, 490).
    const QPoint centred((screen.width() - 200) / 2, (screen.height() - 100) / 2);
    const struct {
        const char* name;
        QPoint start;
        bool force;
        QPoint expected;
    } cases[] = {
        {"on screen stays", QPoint(10, 10), false, QPoint(10, 10)},
        {"on screen forced", QPoint(10, 10), true, centred},
        {"partly off screen", QPoint(screen.width() - 50, 10), false, centred},
    };
    // The third case starts with 150 of its 200 pixels past the right edge, so it is moved even
    // though it is not forced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget widget;
        widget.setGeometry(QRect(c.start, QSize(200, 100)));
        Gui::Window::centerInDesktop(&widget, c.force);
        EXPECT_EQ(widget.pos(), c.expected);
    }
}

} // namespace
} // namespace framory::test
