#pragma once
// Base::SignalBlocker: silences an object for the length of a scope.
#include <QObject>
#include <QPointer>

namespace Base {

// Blocks the object's signals from construction to destruction, then puts
// back the blocked state it found, so nested blockers (or an object that
// was blocked already) stay blocked until the outermost one ends. Does
// nothing for a null or meanwhile destroyed object.
class SignalBlocker {
public:
    explicit SignalBlocker(QObject* object);
    virtual ~SignalBlocker();
    SignalBlocker(const SignalBlocker&) = delete;
    SignalBlocker& operator=(const SignalBlocker&) = delete;

private:
    QPointer<QObject> object_;
    bool wasBlocked_ = false;
};

} // namespace Base
