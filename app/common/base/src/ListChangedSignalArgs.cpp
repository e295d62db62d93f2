// Base::ListChangedSignalArgs
#include "Base/ListChangedSignalArgs.h"

namespace Base {

// Holds both sides of a change: index and items after it, oldIndex and oldItems before it. Callers
// pass -1 and an empty list for the side an action lacks.
ListChangedSignalArgs::ListChangedSignalArgs(QObject* sender, Action action, int index,
                                             const ObjectList& items, int oldIndex,
                                             const ObjectList& oldItems)
    : SignalArgs(sender), action_(action), index_(index), oldIndex_(oldIndex), items_(items),
      oldItems_(oldItems)
{
}

} // namespace Base
