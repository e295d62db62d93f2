// Base::Linux::InstanceLock: flock on a lock file.
#include "Base/Linux/InstanceLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Base::Linux {

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::tryAcquire()
{
    // A lock already held counts as success without a second open; otherwise flock fails at once
    // if another process holds it.
    return fd_ >= 0 || lock(LOCK_EX | LOCK_NB);
}

bool InstanceLock::acquire()
{
    // Blocks until any other holder lets go.
    return fd_ >= 0 || lock(LOCK_EX);
}

void InstanceLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);   // drops the lock
    fd_ = -1;
}

bool InstanceLock::lock(int operation)
{
    // O_NOFOLLOW refuses a symlink at the path.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int locked;
    // Waits cut short by a signal are retried.
    do {
        locked = ::flock(fd, operation);
    } while (locked != 0 && errno == EINTR);
    // On failure the descriptor is closed and fd_ stays -1. On success the lock lives with fd_
    // until release or the destructor.
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace Base::Linux
