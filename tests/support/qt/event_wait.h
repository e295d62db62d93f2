#pragma once
// Waiting in a Qt test: the event loop runs until a condition holds.
#include <QCoreApplication>
#include <QDeadlineTimer>

namespace framory::test {

// Processes events until `condition()` is true; false when `deadlineMs`
// passed first.
template <typename Condition>
bool waitFor(Condition condition, int deadlineMs = 20000)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace framory::test
