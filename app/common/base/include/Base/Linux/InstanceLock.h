#pragma once
// Base::Linux::InstanceLock: tells a live single-instance owner from a block
// left behind by a crashed one. The owner holds an exclusive flock on a
// per-user file for its whole life; the kernel drops it when the process
// dies, however it dies.
#include <QString>

namespace Base::Linux {

class InstanceLock {
public:
    // The lock file of `key` in the user's runtime folder (mode 0600).
    explicit InstanceLock(const QString& key);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when no other process owns the key; this object then holds it
    // until it is destroyed.
    bool tryAcquire();
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace Base::Linux
