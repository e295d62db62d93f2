#pragma once
// Base::NotifyList: the ordered, observable list of item objects behind the
// lists that view models show.
//
// Every mutation that changes something emits listAboutToBeChanged (old
// content still in place), changes the list, then emits listChanged with the
// same arguments, so a list model can follow without comparing contents.
// Items are shared; the same object may appear more than once.
#include "Base/ListChangedSignalArgs.h"

#include <QObject>

namespace Base {

class NotifyList : public QObject {
    Q_OBJECT
public:
    using Iterator = ObjectList::iterator;

    explicit NotifyList(QObject* parent = nullptr);

    void append(const QSharedPointer<QObject>& item);
    void append(const ObjectList& items);
    void prepend(const QSharedPointer<QObject>& item);
    void prepend(const ObjectList& items);
    // 0 <= index <= count()
    void insert(int index, const QSharedPointer<QObject>& item);
    // 0 <= index < count()
    void replace(int index, const QSharedPointer<QObject>& item);
    void remove(int index);
    // Returns the iterator after the erased item; the end iterator is a no-op.
    Iterator erase(Iterator position);
    // Takes the item out at `from` and puts it back so that it is at `to`;
    // positions outside the list, or equal, change nothing.
    void move(int from, int to);
    // 0 <= first, second < count()
    void swap(int first, int second);
    void clear();

    int indexOf(const QObject* object, int from = 0) const;
    int indexOf(const QSharedPointer<QObject>& item, int from = 0) const;
    // A null pointer outside 0 .. count() - 1.
    QSharedPointer<QObject> at(int index) const;
    int count() const;
    bool isEmpty() const;
    // Writing through the reference changes the list silently.
    const QSharedPointer<QObject>& operator[](int index) const;
    QSharedPointer<QObject>& operator[](int index);

    Iterator begin() { return items_.begin(); }
    Iterator end() { return items_.end(); }

signals:
    void listChanged(const Base::ListChangedSignalArgs& args);
    void listAboutToBeChanged(const Base::ListChangedSignalArgs& args);

private:
    template <typename Change>
    void change(const ListChangedSignalArgs& args, Change&& apply);

    ObjectList items_;
};

} // namespace Base
