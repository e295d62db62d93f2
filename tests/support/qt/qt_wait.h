#pragma once
// Waiting on an event with a generous deadline while the Qt event loop runs.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace framory::test {

template <typename Condition>
bool waitFor(Condition condition, int deadlineMs = 20000)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace framory::test
