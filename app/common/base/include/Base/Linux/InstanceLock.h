#pragma once
// Base::Linux::InstanceLock: an flock on a file of the user's runtime folder,
// for the single-instance channel. The owner holds one for its whole life,
// which tells a live owner from a block left behind by a crashed one (the
// kernel drops the lock however the process dies); every read and write of
// the block is done holding another.
#include <QString>

namespace Base::Linux {

class InstanceLock {
public:
    // The lock file at `path` (made with mode 0600 when missing).
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when no other process holds the lock; this object then holds it
    // until release() or its end.
    bool tryAcquire();
    // Waits for the lock; false when the file cannot be opened.
    bool acquire();
    void release();
    QString path() const { return path_; }

private:
    bool lock(int operation);

    QString path_;
    int fd_ = -1;
};

} // namespace Base::Linux
