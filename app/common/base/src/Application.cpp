// Base::Application: single-instance channel, re-activation signal and the
// Qt message handler.
#include "Base/Application.h"

#include "Base/Linux/InstanceLock.h"
#include "Base/Linux/UserRuntimeFolder.h"
#include "Base/Log.h"

#include <QApplicationStateChangeEvent>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSharedMemory>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace Base {
namespace {

constexpr int blockSize = 1024;
constexpr char noMessage = '0';
constexpr char messageWaiting = '1';
constexpr int pollIntervalMs = 1000;
// New key files tried when the key names another user's block.
constexpr int keyFileAttempts = 4;
// How long a later launch waits for a live owner that is still making its block.
constexpr int ownerSetupWaitMs = 2000;
// How often a later launch looks whether its message was taken.
constexpr int handOverStepMs = 25;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString text = QStringLiteral("%1 (%2:%3, %4)")
                             .arg(message, QString::fromLatin1(context.file), QString::number(context.line),
                                  QString::fromLatin1(context.function));
    switch (type) {
    case QtDebugMsg: Log::debug(text); break;
    case QtInfoMsg: Log::info(text); break;
    case QtWarningMsg: Log::warning(text); break;
    case QtCriticalMsg: Log::error(text); break;
    case QtFatalMsg:
        Log::fatal(text);
        std::abort();
    }
}

// True when a block exists under the IPC key of `keyFile` that another user
// made or owns: keys made from files can collide, and such a block is never
// read or written.
bool isAnotherUsersBlock(const QString& keyFile)
{
    const key_t ipcKey = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
    if (ipcKey == -1)
        return false;   // no key file yet: no block of ours either
    const int id = ::shmget(ipcKey, 0, 0);
    shmid_ds status{};
    if (id < 0 || ::shmctl(id, IPC_STAT, &status) != 0)
        return false;
    return status.shm_perm.uid != ::geteuid() || status.shm_perm.cuid != ::geteuid();
}

// Makes an empty file of the user only at `path` (or finds it, unless
// `flags` hold O_EXCL); `flags` are added to the open's.
bool makeFile(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Replaces the key file by a new one, which gets another inode (and so
// another IPC key) because it is made while the old one still exists.
bool renewKeyFile(const QString& keyFile)
{
    const QByteArray path = QFile::encodeName(keyFile);
    const QByteArray next = path + ".new";
    ::unlink(next.constData());
    return makeFile(next, O_EXCL) && ::rename(next.constData(), path.constData()) == 0;
}

// Holds the block's lock for one read or write.
class BlockAccess {
public:
    explicit BlockAccess(Linux::InstanceLock* lock) : lock_(lock) { lock_->acquire(); }
    ~BlockAccess() { lock_->release(); }
    BlockAccess(const BlockAccess&) = delete;
    BlockAccess& operator=(const BlockAccess&) = delete;

private:
    Linux::InstanceLock* lock_;
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application()
{
    initialized_ = false;
    Log::shutdown();
    block_.reset();   // detaches; the last process to detach removes the block
    ownerLock_.reset();
    blockLock_.reset();
}

void Application::initialize(const QString& key, bool installMessageHandler)
{
    if (initialized_)
        return;
    initialized_ = true;
    if (installMessageHandler)
        qInstallMessageHandler(messageHandler);

    // Every file of the channel lies in a folder of this user only; Qt's own
    // key files would lie in the machine-wide temporary folder, where another
    // user could hold or answer them. The key comes from the product
    // description; hashed, it is always one safe file name.
    const QString folder = Linux::userRuntimeFolder();
    if (folder.isEmpty()) {
        qDebug("Unable to create single instance.");
        return;
    }
    const QString stem = folder + QStringLiteral("/instance-")
                         + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    ownerLock_ = std::make_unique<Linux::InstanceLock>(stem + QStringLiteral(".lock"));
    blockLock_ = std::make_unique<Linux::InstanceLock>(stem + QStringLiteral(".block.lock"));
    keyFile_ = stem + QStringLiteral(".shm");
    block_ = newBlockHandle();
    if (!ownerLock_->tryAcquire()) {
        running_ = attachToLiveOwner();
        if (!running_)
            qDebug("Unable to create single instance.");
        return;
    }
    // No live owner: a block still found was left by one that crashed. A
    // new key file can name one too (a file system hands a deleted file's
    // inode, and so its key, to the next new file), so the key file is made
    // before looking.
    running_ = false;
    if (makeFile(QFile::encodeName(keyFile_), O_NOFOLLOW) && (attachOwnBlock() || createBlock()))
        becomeOwner();
    else
        qDebug("Unable to create single instance.");
}

bool Application::createBlock()
{
    // The IPC key is 16 bits of the key file's inode, and a file system reuses
    // the inode of a deleted file: the key can name a block a crashed owner
    // of ours left (taken over) or a block of another user (never used; a new
    // key file, made while the old one exists, has another inode and key).
    for (int attempt = 0; attempt < keyFileAttempts; ++attempt) {
        if (!isAnotherUsersBlock(keyFile_)) {
            if (block_->create(blockSize))
                return true;
            if (block_->error() != QSharedMemory::AlreadyExists)
                return false;
            if (attachOwnBlock())
                return true;
            if (!isAnotherUsersBlock(keyFile_))
                return false;
        }
        if (!renewKeyFile(keyFile_))
            return false;
    }
    return false;
}

std::unique_ptr<QSharedMemory> Application::newBlockHandle() const
{
    // With a native key QSharedMemory takes no lock of its own: blockLock_ does.
    auto handle = std::make_unique<QSharedMemory>();
    handle->setNativeKey(keyFile_);
    return handle;
}

bool Application::attachOwnBlock()
{
    // A handle whose create() failed keeps its lock's error and can never
    // attach: each attempt gets a handle of its own.
    block_ = newBlockHandle();
    return !isAnotherUsersBlock(keyFile_) && block_->attach();
}

bool Application::attachToLiveOwner()
{
    const QDeadlineTimer deadline(ownerSetupWaitMs);
    while (!attachOwnBlock()) {
        // Not made yet, or the owner is still moving off a key of another
        // user's block.
        const bool settling = block_->error() == QSharedMemory::NotFound || isAnotherUsersBlock(keyFile_);
        if (!settling || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void Application::becomeOwner()
{
    {
        // A message found in a block taken over (its owner was quitting)
        // belongs to a launch still waiting for it: read at the first poll.
        BlockAccess access(blockLock_.get());
        if (stateByte() == 0)
            static_cast<char*>(block_->data())[0] = noMessage;   // a new block
    }
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &Application::checkForMessage);
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::stopServing, Qt::UniqueConnection);
    poll_->start(pollIntervalMs);
}

void Application::stopServing()
{
    delete poll_;
    poll_ = nullptr;
    ownerLock_->release();
}

char Application::stateByte() const
{
    return static_cast<const char*>(block_->constData())[0];
}

void Application::writeMessage(const QString& message)
{
    QByteArray bytes(1, messageWaiting);
    bytes += message.toUtf8();
    bytes += '\0';
    std::memcpy(block_->data(), bytes.constData(), size_t(qMin(block_->size(), bytes.size())));
}

bool Application::sendMessage(const QString& message)
{
    if (!running_)
        return false;
    BlockAccess access(blockLock_.get());
    writeMessage(message);
    return true;
}

Application::HandOver Application::handOver(const QString& message, int timeoutMs)
{
    if (!running_)
        return HandOver::NoAnswer;
    const QDeadlineTimer deadline(timeoutMs);
    bool written = false;
    while (true) {
        {
            BlockAccess access(blockLock_.get());
            const bool waiting = stateByte() != noMessage;
            if (written && !waiting)
                return HandOver::Delivered;
            if (!waiting) {
                writeMessage(message);
                written = true;
            }
        }
        if (ownerLock_->tryAcquire()) {
            // The owner is gone or quitting, and took nothing of ours.
            if (written) {
                BlockAccess access(blockLock_.get());
                static_cast<char*>(block_->data())[0] = noMessage;
            }
            running_ = false;
            becomeOwner();
            return HandOver::OwnerGone;
        }
        if (deadline.hasExpired())
            return HandOver::NoAnswer;
        QThread::msleep(handOverStepMs);
    }
}

void Application::checkForMessage()
{
    if (!initialized_ || !block_ || !block_->isAttached())
        return;
    QByteArray block;
    {
        BlockAccess access(blockLock_.get());
        block = QByteArray(static_cast<const char*>(block_->constData()), block_->size());
    }
    if (block.isEmpty() || block.at(0) == noMessage)
        return;
    const int end = block.indexOf('\0', 1);
    emit messageAvailable(QString::fromUtf8(block.mid(1, end < 0 ? -1 : end - 1)));
    BlockAccess access(blockLock_.get());
    static_cast<char*>(block_->data())[0] = noMessage;
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationStateChange
        && static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive) {
        static bool activatedBefore = false;
        if (activatedBefore)
            emit dockIconClicked();
        activatedBefore = true;
    }
    return QApplication::event(event);
}

QStringList Application::argumentList(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QStringList Application::messageArguments(const QString& message)
{
    QString text = message;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

Application* Application::instance()
{
    return static_cast<Application*>(QCoreApplication::instance());
}

} // namespace Base
