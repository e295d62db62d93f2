#pragma once
// Base::ListChangedSignalArgs: what one change of a Base::NotifyList does.
#include "Base/SignalArgs.h"

#include <QList>
#include <QSharedPointer>

namespace Base {

using ObjectList = QList<QSharedPointer<QObject>>;

// `items` always holds what ends up at `index`, `oldItems` what was taken
// from `oldIndex` (for a swap: the item that moves to `oldIndex`); an index
// that does not apply is -1.
class ListChangedSignalArgs : public SignalArgs {
public:
    enum Action {
        Insert = 1,  // `items` inserted at `index`
        Replace = 2, // the item at `index` replaced
        Remove = 3,  // the item at `oldIndex` removed
        Move = 4,    // one item moved from `oldIndex` to `index`
        Swap = 5,    // the items at `oldIndex` and `index` changed places
        Reset = 6,   // the list emptied
    };

    ListChangedSignalArgs() = default;
    ListChangedSignalArgs(QObject* sender, Action action, int index, const ObjectList& items,
                          int oldIndex, const ObjectList& oldItems);
    ListChangedSignalArgs(const ListChangedSignalArgs&) = default;
    ListChangedSignalArgs& operator=(const ListChangedSignalArgs&) = default;

    Action action() const { return action_; }
    int index() const { return index_; }
    int oldIndex() const { return oldIndex_; }
    ObjectList items() const { return items_; }
    ObjectList oldItems() const { return oldItems_; }

private:
    Action action_ = Reset;
    int index_ = -1;
    int oldIndex_ = -1;
    ObjectList items_;
    ObjectList oldItems_;
};

} // namespace Base

Q_DECLARE_METATYPE(Base::ListChangedSignalArgs)
Q_DECLARE_METATYPE(Base::ListChangedSignalArgs::Action)
