// Base::SignalBlocker
#include "Base/SignalBlocker.h"

namespace Base {

// The previous blocked state is restored rather than cleared, so with nested blockers on one
// object it stays blocked until the outer one ends. A null object is a no-op.
SignalBlocker::SignalBlocker(QObject* object) : object_(object)
{
    if (object_)
        wasBlocked_ = object_->blockSignals(true);
}

SignalBlocker::~SignalBlocker()
{
    if (object_)
        object_->blockSignals(wasBlocked_);
}

} // namespace Base
