// SoftwareUpdate::FolderSwap: copy beside, carry over, flush, exchange,
// remove the old.
#include "FolderSwap.h"

#include "Base/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <unistd.h>

namespace SoftwareUpdate::FolderSwap {
namespace {

QString newSibling(const QString& target)
{
    return QFileInfo(target).absolutePath() + QLatin1Char('/') + siblingPrefix(target)
           + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A folder's lock: held by a swap on its copy, tried by the clean-up.
class FolderLock {
public:
    // Waits for the lock when `wait`; not locked() when the folder cannot
    // be opened (a link is not followed) or, without waiting, is held.
    FolderLock(const QString& folder, bool wait)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_;
};

QString systemError(const QString& what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Copies entry by entry so that a test can stop after the first one.
bool copyTree(const QString& source, const QString& sibling, const std::function<void(Step)>& reached)
{
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool first = true;
    for (const QString& entry : entries) {
        if (!Base::FileSystem::copy(source + QLatin1Char('/') + entry, sibling + QLatin1Char('/') + entry, true, true))
            return false;
        if (first)
            reached(Step::Copying);
        first = false;
    }
    return QFile::setPermissions(sibling, QFileInfo(source).permissions());
}

// What only the installation holds (added beside the program, or left out
// of the new version) goes into the copy too; the new version's own
// entries win.
bool carryOver(const QString& installed, const QString& copy)
{
    const QFileInfoList entries =
        QDir(installed).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString there = copy + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(there);
        if (!existing.exists() && !existing.isSymLink()) {
            if (!Base::FileSystem::copy(entry.filePath(), there, false, true))
                return false;
        } else if (entry.isDir() && !entry.isSymLink() && existing.isDir() && !existing.isSymLink()) {
            if (!carryOver(entry.filePath(), there))
                return false;
        }
    }
    return true;
}

// Every file of the copy on disk before it becomes the installation.
bool flush(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// One atomic exchange; a file system without it gets two renames, the
// first undone when the second fails.
bool exchange(const QString& sibling, const QString& target, QString* error)
{
    const QByteArray from = QFile::encodeName(sibling);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = systemError(QStringLiteral("exchange failed"));
        return false;
    }
    const QByteArray old = QFile::encodeName(newSibling(target));
    if (::rename(to.constData(), old.constData()) != 0) {
        *error = systemError(QStringLiteral("moving the installation aside failed"));
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        *error = systemError(QStringLiteral("moving the copy in failed"));
        ::rename(old.constData(), to.constData());
        return false;
    }
    // The old tree now lies where the copy was, as after an exchange.
    return ::rename(old.constData(), from.constData()) == 0 || QDir(QFile::decodeName(old)).removeRecursively();
}

} // namespace

QString siblingPrefix(const QString& target)
{
    return QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".update-");
}

bool removeStaleSiblings(const QString& target)
{
    const QDir parent(QFileInfo(target).absolutePath());
    const QString prefix = siblingPrefix(target);
    bool removed = true;
    // Compared as text: the installation's name may hold wildcard characters.
    const QFileInfoList candidates = parent.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& candidate : candidates) {
        const QString name = candidate.fileName();
        const QString id = name.mid(prefix.size());
        if (!name.startsWith(prefix) || candidate.isSymLink()
            || id != QUuid::fromString(id).toString(QUuid::WithoutBraces))
            continue;
        const FolderLock lock(candidate.absoluteFilePath(), false);
        if (lock.locked())
            removed = QDir(candidate.absoluteFilePath()).removeRecursively() && removed;
    }
    return removed;
}

bool replace(const QString& source, const QString& target, const std::function<void(Step)>& reached,
             QString* error)
{
    const QString sibling = newSibling(target);
    const auto abandon = [&](const QString& why) {
        *error = why;
        Base::FileSystem::remove(sibling);
        return false;
    };
    if (!QDir().mkdir(sibling))
        return abandon(QStringLiteral("making ") + sibling + QStringLiteral(" failed"));
    const FolderLock lock(sibling, true);
    if (!lock.locked())
        return abandon(systemError(QStringLiteral("locking ") + sibling));
    if (!copyTree(source, sibling, reached))
        return abandon(QStringLiteral("copying to ") + sibling + QStringLiteral(" failed"));
    if (!carryOver(target, sibling))
        return abandon(QStringLiteral("carrying the installation's own files to ") + sibling + QStringLiteral(" failed"));
    if (!flush(sibling))
        return abandon(systemError(QStringLiteral("flushing the copy failed")));
    if (!exchange(sibling, target, error))
        return abandon(*error);
    reached(Step::Swapped);
    // The update is in place; a tree that stays is removed by the next run.
    if (!Base::FileSystem::remove(sibling))
        *error = QStringLiteral("the old installation stays at ") + sibling;
    return true;
}

} // namespace SoftwareUpdate::FolderSwap
