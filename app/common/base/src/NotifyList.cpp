// Base::NotifyList
#include "Base/NotifyList.h"

namespace Base {

using Action = ListChangedSignalArgs::Action;

NotifyList::NotifyList(QObject* parent) : QObject(parent) {}

// Listeners see the same args before and after the mutation; NotifyListModel pairs its begin and
// end calls on this ordering.
template <typename Change>
void NotifyList::change(const ListChangedSignalArgs& args, Change&& apply)
{
    emit listAboutToBeChanged(args);
    apply();
    emit listChanged(args);
}

void NotifyList::append(const QSharedPointer<QObject>& item)
{
    append(ObjectList{item});
}

void NotifyList::append(const ObjectList& items)
{
    if (items.isEmpty())
        return;
    // Empty input emits nothing. The new items start at the old count.
    change({this, Action::Insert, count(), items, -1, {}}, [&] { items_.append(items); });
}

void NotifyList::prepend(const QSharedPointer<QObject>& item)
{
    prepend(ObjectList{item});
}

void NotifyList::prepend(const ObjectList& items)
{
    if (items.isEmpty())
        return;
    change({this, Action::Insert, 0, items, -1, {}}, [&] { items_ = items + items_; });
}

void NotifyList::insert(int index, const QSharedPointer<QObject>& item)
{
    change({this, Action::Insert, index, {item}, -1, {}}, [&] { items_.insert(index, item); });
}

void NotifyList::replace(int index, const QSharedPointer<QObject>& item)
{
    // The old item is captured into oldItems before apply overwrites it.
    change({this, Action::Replace, index, {item}, index, {items_.at(index)}},
           [&] { items_.replace(index, item); });
}

void NotifyList::remove(int index)
{
    // The removed position goes in oldIndex; index stays -1.
    change({this, Action::Remove, -1, {}, index, {items_.at(index)}},
           [&] { items_.removeAt(index); });
}

NotifyList::Iterator NotifyList::erase(Iterator position)
{
    // Compared through const iterators, which never detach the storage the
    // caller's iterator points into.
    const ObjectList::const_iterator at(position);
    if (at == items_.constEnd())
        return position;
    const int index = int(at - items_.constBegin());
    remove(index);
    // Returns an iterator at the same position, which now holds the element after the removed one.
    return items_.begin() + index;
}

void NotifyList::move(int from, int to)
{
    const int size = count();
    // A no-op or out-of-range move emits nothing. Items and oldItems both hold the moved item;
    // index is the destination and oldIndex the source.
    if (from == to || from < 0 || to < 0 || from >= size || to >= size)
        return;
    const ObjectList moved{items_.at(from)};
    change({this, Action::Move, to, moved, from, moved}, [&] { items_.move(from, to); });
}

void NotifyList::swap(int first, int second)
{
    if (first == second)
        return;
    // second is reported as index and first as oldIndex, each paired with the item that was there
    // before the swap.
    change({this, Action::Swap, second, {items_.at(first)}, first, {items_.at(second)}},
           [&] { items_.swapItemsAt(first, second); });
}

void NotifyList::clear()
{
    if (items_.isEmpty())
        return;
    // A Reset carries the old items so listeners can disconnect them; items stays empty.
    change({this, Action::Reset, -1, {}, -1, items_}, [&] { items_.clear(); });
}

int NotifyList::indexOf(const QObject* object, int from) const
{
    // Matches by pointer identity, starting at from.
    for (int i = from; i < items_.size(); ++i) {
        if (items_.at(i).data() == object)
            return i;
    }
    return -1;
}

int NotifyList::indexOf(const QSharedPointer<QObject>& item, int from) const
{
    return indexOf(item.data(), from);
}

QSharedPointer<QObject> NotifyList::at(int index) const
{
    // Out-of-range indexes give a null pointer; operator[] does no such check.
    if (index < 0 || index >= items_.size())
        return {};
    return items_.at(index);
}

int NotifyList::count() const
{
    return items_.size();
}

bool NotifyList::isEmpty() const
{
    return items_.isEmpty();
}

const QSharedPointer<QObject>& NotifyList::operator[](int index) const
{
    return items_.at(index);
}

QSharedPointer<QObject>& NotifyList::operator[](int index)
{
    return items_[index];
}

} // namespace Base
