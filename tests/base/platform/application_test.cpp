// Base::Application and Base::Action: the single-instance channel between
// real processes, the re-activation signal, Qt messages in the log.
#include "Base/Action.h"
#include "Base/Application.h"
#include "Base/Log.h"

#include "support/file_contents.h"
#include "probes.h"
#include "support/qt/qt_wait.h"

#include <QApplicationStateChangeEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

#include "support/qt/qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

using framory::test::probeProgram;
using framory::test::waitFor;

constexpr int kProbeDeadlineMs = 180000;

QString uniqueKey()
{
    return QStringLiteral("framory-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A launch of the probe; its output lines are collected as they come.
class Launch {
public:
    explicit Launch(const QString& key, const QStringList& words = {},
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(environment);
        process_.setProgram(probeProgram());
        process_.setArguments(QStringList{QStringLiteral("--probe"), QStringLiteral("instance"), key} + words);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    // An owner ends when its input closes, detaching (and so removing) the block.
    ~Launch()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }
    // A probe under the sanitizers on a loaded machine takes tens of seconds to start.
    bool waitForLine(const QString& line)
    {
        return waitFor(
            [&] {
                output_ += QString::fromUtf8(process_.readAllStandardOutput());
                return output_.split(QLatin1Char('\n')).contains(line);
            },
            kProbeDeadlineMs);
    }
    bool finishedWith(int code) { return process_.waitForFinished(30000) && process_.exitCode() == code; }
    void write(const char* text) { process_.write(text); }
    std::string output() const { return output_.toStdString(); }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    void killHard()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(20000);
    }

private:
    QProcess process_;
    QString output_;
};

// A launch of `words` while `owner` serves: it hands them over, and the owner reads them.
void expectHandedOver(Launch& owner, const QString& key, const QStringList& words)
{
    Launch later(key, words);
    ASSERT_TRUE(later.waitForLine(QStringLiteral("sent")));
    EXPECT_TRUE(owner.waitForLine(QStringLiteral("message:") + words.join(QLatin1Char(' '))));
}

TEST(SingleInstance, SecondLaunchHandsItsArgumentsToTheFirst)
{
    auto* app = Base::Application::instance();
    const QString key = uniqueKey();
    app->initialize(key, false);
    ASSERT_FALSE(app->isRunning());
    EXPECT_FALSE(app->sendMessage(QStringLiteral("to myself")));

    QSignalSpy received(app, &Base::Application::messageAvailable);
    Launch second(key, {QStringLiteral("--open"), QStringLiteral("/tmp/a b.slideshow"), QStringLiteral("ü")});
    ASSERT_TRUE(second.waitForLine(QStringLiteral("sent")));
    EXPECT_TRUE(second.finishedWith(0));
    ASSERT_TRUE(waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("--open /tmp/a b.slideshow ü"));

    // A message too long for the block arrives cut to the 1023 bytes that fit.
    const QString longWord(2000, QLatin1Char('x'));
    Launch third(key, {longWord});
    ASSERT_TRUE(third.waitForLine(QStringLiteral("sent")));
    ASSERT_TRUE(waitFor([&] { return received.count() == 2; }));
    EXPECT_EQ(received.at(1).at(0).toString(), longWord.left(1023));

    // Nothing more arrives: the state byte was reset after each message.
    app->checkForMessage();
    EXPECT_EQ(received.count(), 2);

    // A second initialize changes nothing: still the owner, same channel.
    app->initialize(uniqueKey(), false);
    Launch fourth(key, {QStringLiteral("again")});
    ASSERT_TRUE(fourth.waitForLine(QStringLiteral("sent")));
    ASSERT_TRUE(waitFor([&] { return received.count() == 3; }));
}

TEST(SingleInstance, ALaunchAfterTheOwnerWasKilledBecomesTheOwner)
{
    const QString key = uniqueKey();
    auto owner = std::make_unique<Launch>(key);
    ASSERT_TRUE(owner->waitForLine(QStringLiteral("owner")));
    expectHandedOver(*owner, key, {QStringLiteral("hello")});
    owner->killHard();   // the block stays behind, nobody polls it

    Launch next(key);
    ASSERT_TRUE(next.waitForLine(QStringLiteral("owner")));
    expectHandedOver(next, key, {QStringLiteral("after"), QStringLiteral("crash")});
}

TEST(SingleInstance, ALaunchMeetingAnOwnerThatQuitsTakesItsPlace)
{
    // A start right after the user quit: the quitting owner reads no more
    // messages, so the start goes on as the instance instead of handing its
    // arguments to it.
    const QString key = uniqueKey();
    Launch owner(key);
    ASSERT_TRUE(owner.waitForLine(QStringLiteral("owner")));
    owner.write("q");
    ASSERT_TRUE(owner.waitForLine(QStringLiteral("quit")));
    Launch next(key, {QStringLiteral("late")});
    ASSERT_TRUE(next.waitForLine(QStringLiteral("owner"))) << "the launch said: " << next.output();
    expectHandedOver(next, key, {QStringLiteral("after")});
}

TEST(SingleInstance, AnOwnerThatTakesNothingInTimeLeavesTheLaunchFailingAndReadsTheMessageLater)
{
    const QString key = uniqueKey();
    Launch owner(key);
    ASSERT_TRUE(owner.waitForLine(QStringLiteral("owner")));
    owner.signal(SIGSTOP);   // alive, but polling nothing
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FRAMORY_PROBE_HANDOVER_MS"), QStringLiteral("300"));
    Launch launch(key, {QStringLiteral("patient")}, environment);
    ASSERT_TRUE(launch.waitForLine(QStringLiteral("no answer"))) << "the launch said: " << launch.output();
    EXPECT_TRUE(launch.finishedWith(1));
    owner.signal(SIGCONT);
    EXPECT_TRUE(owner.waitForLine(QStringLiteral("message:patient")));
}

// The files of a key's channel in `folder`: "<stem>.lock", ".block.lock", ".shm".
QString channelStem(const QString& folder, const QString& key)
{
    return folder + QStringLiteral("/instance-") +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString runtimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, BlockIsReadableOnlyByTheUser)
{
    const QString key = uniqueKey();
    Launch owner(key);
    ASSERT_TRUE(owner.waitForLine(QStringLiteral("owner")));
    const QString keyFile = channelStem(runtimeFolder(), key) + QStringLiteral(".shm");
    const key_t ipcKey = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
    const int id = ::shmget(ipcKey, 0, 0);
    ASSERT_GE(id, 0);
    shmid_ds status{};
    ASSERT_EQ(::shmctl(id, IPC_STAT, &status), 0);
    EXPECT_EQ(status.shm_perm.mode & 0777, 0600u);
    EXPECT_EQ(status.shm_segsz, 1024u);
}

// Every file of the channel lies in the user's runtime folder; nothing is
// left in the machine-wide temporary folder, where another user could hold
// or answer the key.
TEST(SingleInstance, ItsFilesLieInTheUsersRuntimeFolderOnly)
{
    const QString key = uniqueKey();
    Launch owner(key);
    ASSERT_TRUE(owner.waitForLine(QStringLiteral("owner")));
    const QString stem = channelStem(runtimeFolder(), key);
    for (const char* suffix : {".lock", ".block.lock", ".shm"})
        EXPECT_TRUE(QFileInfo::exists(stem + QLatin1String(suffix))) << suffix;
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("qipc_*")}), QStringList());
    Launch second(key, {QStringLiteral("here")});
    EXPECT_TRUE(second.waitForLine(QStringLiteral("sent")));
    EXPECT_TRUE(owner.waitForLine(QStringLiteral("message:here")));
}

// Without $XDG_RUNTIME_DIR, or with one that others may enter, the channel
// lives in <temp>/runtime-<uid>, made with mode 0700.
TEST(SingleInstance, WithoutAPrivateRuntimeFolderAFolderOfTheUserUnderTheTemporaryOne)
{
    const QString open = QDir::temp().filePath(QStringLiteral("open-runtime"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7755)));
    const QString fallback = QDir::temp().filePath(QStringLiteral("runtime-%1").arg(::geteuid()));
    for (const QString& runtime : {QString(), open}) {
        SCOPED_TRACE(runtime.toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!runtime.isEmpty())
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const QString key = uniqueKey();
        Launch owner(key, {}, environment);
        ASSERT_TRUE(owner.waitForLine(QStringLiteral("owner")));
        EXPECT_TRUE(QFileInfo::exists(channelStem(fallback, key) + QStringLiteral(".shm")));
        EXPECT_EQ(QFile::permissions(fallback) & QFileDevice::Permissions(0x0777), QFileDevice::Permissions(0x0700));
        EXPECT_EQ(QDir(open).entryList(QDir::Files), QStringList());
        Launch second(key, {QStringLiteral("hi")}, environment);
        EXPECT_TRUE(second.waitForLine(QStringLiteral("sent")));
        EXPECT_TRUE(owner.waitForLine(QStringLiteral("message:hi")));
    }
}

// A runtime folder others may enter is never used: the launches then run
// without a channel (each its own owner). A block another user made under the
// key's IPC key is never used either: it keeps its bytes.
TEST(SingleInstance, AFolderOrBlockOfOthersIsNeverUsed)
{
    {
        const QString shared = QDir::temp().filePath(QStringLiteral("shared"));
        const QString fallback = shared + QStringLiteral("/runtime-%1").arg(::geteuid());
        ASSERT_TRUE(QDir().mkpath(fallback));
        ASSERT_TRUE(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7777)));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), shared);
        const QString key = uniqueKey();
        Launch first(key, {}, environment);
        ASSERT_TRUE(first.waitForLine(QStringLiteral("owner")));
        Launch second(key, {QStringLiteral("x")}, environment);
        EXPECT_TRUE(second.waitForLine(QStringLiteral("owner")));
        EXPECT_EQ(QDir(fallback).entryList(QDir::Files), QStringList());
    }

    const QString key = uniqueKey();
    // The other user's block goes at the key of the channel's key file, and
    // so at a key no block of this user holds yet (leftovers may): new files,
    // kept side by side so each has an inode and a key of its own, are tried
    // until one's key is free, and that one becomes the key file.
    const QString keyFile = channelStem(runtimeFolder(), key) + QStringLiteral(".shm");
    QStringList candidates;
    int id = -1;
    for (int i = 0; i < 64 && id < 0; ++i) {
        candidates << keyFile + QStringLiteral(".%1").arg(i);
        QFile made(candidates.last());
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        id = ::shmget(::ftok(QFile::encodeName(candidates.last()).constData(), 'Q'), 1024, IPC_CREAT | IPC_EXCL | 0666);
    }
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFile::rename(candidates.takeLast(), keyFile));   // the inode, and so the key, goes with it
    for (const QString& candidate : candidates)
        QFile::remove(candidate);
    shmid_ds status{};
    ASSERT_EQ(::shmctl(id, IPC_STAT, &status), 0);
    status.shm_perm.uid = 65534;   // handed to another user
    ASSERT_EQ(::shmctl(id, IPC_SET, &status), 0);
    // The key names the other user's block: the channel moves to a key file
    // of its own and still works.
    {
        Launch first(key);
        ASSERT_TRUE(first.waitForLine(QStringLiteral("owner")));
        Launch second(key, {QStringLiteral("x")});
        EXPECT_TRUE(second.waitForLine(QStringLiteral("sent")));
        EXPECT_TRUE(first.waitForLine(QStringLiteral("message:x")));
    }
    auto* bytes = static_cast<const char*>(::shmat(id, nullptr, SHM_RDONLY));
    ASSERT_NE(bytes, reinterpret_cast<const char*>(-1));
    EXPECT_EQ(std::count(bytes, bytes + 1024, '\0'), 1024);
    ::shmdt(bytes);
    ::shmctl(id, IPC_RMID, nullptr);
}

TEST(SingleInstance, MessageArgumentsAreWordsWithoutControlCharacters)
{
    EXPECT_EQ(Base::Application::messageArguments(QStringLiteral("--open  a\nb\x1b[2J c")),
              (QStringList{QStringLiteral("--open"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("[2J"), QStringLiteral("c")}));
}

TEST(Application, EveryActivationAfterTheFirstIsADockIconClick)
{
    auto* app = Base::Application::instance();
    QSignalSpy clicks(app, &Base::Application::dockIconClicked);
    QApplicationStateChangeEvent active(Qt::ApplicationActive), inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(app, &active);
    EXPECT_EQ(clicks.count(), 0);
    QCoreApplication::sendEvent(app, &inactive);
    QCoreApplication::sendEvent(app, &active);
    QCoreApplication::sendEvent(app, &active);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(Application, QtMessagesReachTheLogWithTheirContext)
{
    Base::Log::initialize(QStringList{});
    Base::Application::instance()->initialize(uniqueKey(), true);
    QMessageLogger("view.cpp", 42, "void View::show()").warning("window too small");
    QMessageLogger().critical("no context");
    QMessageLogger("model.cpp", 7, "f").debug("a debug line");
    qInstallMessageHandler(nullptr);
    Base::Log::shutdown();

    const std::string text = framory::test::readFile(Base::Log::logFile().toStdString());
    EXPECT_NE(text.find("[warning] window too small (view.cpp:42, void View::show())"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] no context (:0, )"), std::string::npos) << text;
    EXPECT_NE(text.find("[debug] a debug line (model.cpp:7, f)"), std::string::npos) << text;
}

TEST(Application, ArgumentListKeepsEveryArgument)
{
    char program[] = "framory", option[] = "--log=net=debug", path[] = "/tmp/\xc3\xa9t\xc3\xa9";
    char* argv[] = {program, option, path, nullptr};
    int argc = 3;
    EXPECT_EQ(Base::Application::argumentList(argc, argv),
              (QStringList{QStringLiteral("framory"), QStringLiteral("--log=net=debug"), QStringLiteral("/tmp/été")}));
}

TEST(Action, TriggersOnlyWhileEnabledAndAnnouncesRealChanges)
{
    Base::Action action;
    int handled = 0;
    action.handler = [&] { ++handled; };
    QSignalSpy triggered(&action, &Base::Action::triggered);
    QSignalSpy changed(&action, &Base::Action::enabledChanged);

    action.setEnabled(true);
    EXPECT_EQ(changed.count(), 0);
    action.trigger();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(triggered.count(), 1);

    action.setEnabled(false);
    EXPECT_EQ(changed.count(), 1);
    action.trigger();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace
