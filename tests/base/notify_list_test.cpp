/*
 * Tests Base::NotifyList, a list of shared QObject pointers. It emits listAboutToBeChanged before
 * each change and listChanged after it, both carrying the same ListChangedSignalArgs. A
 * parameterised suite applies one change per case to the list "0,1,2,3" and checks the resulting
 * content and each argument: action, index, items, old index and old items. Changes that do
 * nothing must emit nothing. Further tests cover clearing an empty list, shared ownership and
 * lookups.
 */
#include "Base/NotifyList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Base::ListChangedSignalArgs;
using Base::NotifyList;
using Base::ObjectList;

namespace {

// Items named "0", "1", … so that contents read as strings.
ObjectList makeItems(int count, int firstName = 0)
{
    ObjectList items;
    for (int i = 0; i < count; ++i) {
        auto item = QSharedPointer<QObject>::create();
        // The object name serves as the item's label, so contents and signal arguments compare as
        // text such as "0,1,2,3".
        item->setObjectName(QString::number(firstName + i));
        items.append(item);
    }
    return items;
}

QString names(const ObjectList& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item->objectName();
    return out.join(',');
}

QString contents(const NotifyList& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i)->objectName();
    return out.join(',');
}

// Both signals of every change, checked to carry equal arguments and to come
// before and after the change.
struct Recorder {
    explicit Recorder(NotifyList& list) : list(list)
    {
        QObject::connect(&list, &NotifyList::listAboutToBeChanged, [this](const ListChangedSignalArgs& args) {
            before.push_back(args);
            // Read inside the first signal, this records what the list held before the change.
            contentBefore = contents(this->list);
        });
        QObject::connect(&list, &NotifyList::listChanged, [this](const ListChangedSignalArgs& args) {
            after.push_back(args);
        });
    }
    NotifyList& list;
    std::vector<ListChangedSignalArgs> before, after;
    QString contentBefore;
};

struct ListCase {
    const char* name;
    std::function<void(NotifyList&, const ObjectList& extra)> change;
    // action is the signal's action as an int. A value of 0 marks a change expected to emit
    // nothing, and then only result is checked.
    int action, index;
    // These are the names of the items the arguments carry, joined by commas, or empty when there
    // are none.
    const char* items;
    int oldIndex;
    const char* oldItems;
    const char* result;
};

} // namespace

// A list "0,1,2,3" and three spare items "10,11,12".
class NotifyListChange : public testing::TestWithParam<ListCase> {};

TEST_P(NotifyListChange, EmitsTheSameArgumentsAroundTheChange)
{
    const ListCase& c = GetParam();
    NotifyList list;
    list.append(makeItems(4));
    const ObjectList extra = makeItems(3, 10);
    Recorder recorder(list);
    c.change(list, extra);

    EXPECT_EQ(contents(list), c.result);
    if (c.action == 0) {
        EXPECT_TRUE(recorder.before.empty() && recorder.after.empty()) << "a no-op emits nothing";
        return;
    }
    ASSERT_EQ(recorder.before.size(), 1u);
    ASSERT_EQ(recorder.after.size(), 1u);
    EXPECT_EQ(recorder.contentBefore, "0,1,2,3") << "listAboutToBeChanged sees the old content";
    // Every field is checked on the before arguments and on the after arguments alike.
    for (const auto* args : {&recorder.before[0], &recorder.after[0]}) {
        EXPECT_EQ(args->sender(), &list);
        EXPECT_EQ(int(args->action()), c.action);
        EXPECT_EQ(args->index(), c.index);
        EXPECT_EQ(names(args->items()), c.items);
        EXPECT_EQ(args->oldIndex(), c.oldIndex);
        EXPECT_EQ(names(args->oldItems()), c.oldItems);
    }
}

// Actions by case are 1 for append, prepend and insert, 2 for replace, 3 for remove and erase, 4
// for move, 5 for swap and 6 for clear. Inserts report index and new items with oldIndex -1;
// removals report index -1 and oldIndex with the removed item. insert(4) at the count is valid,
// while move(0, 4) and move(-1, 0) are out of range and change nothing. swap(0, 2) pairs index 2
// with item "0" and oldIndex 0 with item "2". Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(QtBase, NotifyListChange, testing::Values(
    ListCase{"AppendOne", [](NotifyList& l, const ObjectList& x) { l.append(x[0]); },
             1, 4, "10", -1, "", "0,1,2,3,10"},
    ListCase{"AppendList", [](NotifyList& l, const ObjectList& x) { l.append(x); },
             1, 4, "10,11,12", -1, "", "0,1,2,3,10,11,12"},
    ListCase{"AppendEmpty", [](NotifyList& l, const ObjectList&) { l.append(ObjectList{}); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"PrependOne", [](NotifyList& l, const ObjectList& x) { l.prepend(x[0]); },
             1, 0, "10", -1, "", "10,0,1,2,3"},
    ListCase{"PrependList", [](NotifyList& l, const ObjectList& x) { l.prepend(x); },
             1, 0, "10,11,12", -1, "", "10,11,12,0,1,2,3"},
    ListCase{"PrependEmpty", [](NotifyList& l, const ObjectList&) { l.prepend(ObjectList{}); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"Insert", [](NotifyList& l, const ObjectList& x) { l.insert(2, x[1]); },
             1, 2, "11", -1, "", "0,1,11,2,3"},
    ListCase{"InsertAtEnd", [](NotifyList& l, const ObjectList& x) { l.insert(4, x[1]); },
             1, 4, "11", -1, "", "0,1,2,3,11"},
    ListCase{"Replace", [](NotifyList& l, const ObjectList& x) { l.replace(2, x[2]); },
             2, 2, "12", 2, "2", "0,1,12,3"},
    ListCase{"Remove", [](NotifyList& l, const ObjectList&) { l.remove(1); },
             3, -1, "", 1, "1", "0,2,3"},
    ListCase{"Erase", [](NotifyList& l, const ObjectList&) {
                 // Erasing the last element returns end(), as standard containers do.
                 auto next = l.erase(l.begin() + 3);
                 EXPECT_TRUE(next == l.end());
             },
             3, -1, "", 3, "3", "0,1,2"},
    ListCase{"EraseEnd", [](NotifyList& l, const ObjectList&) { l.erase(l.end()); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"MoveDown", [](NotifyList& l, const ObjectList&) { l.move(1, 3); },
             4, 3, "1", 1, "1", "0,2,3,1"},
    ListCase{"MoveUp", [](NotifyList& l, const ObjectList&) { l.move(3, 0); },
             4, 0, "3", 3, "3", "3,0,1,2"},
    ListCase{"MoveToSelf", [](NotifyList& l, const ObjectList&) { l.move(2, 2); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"MoveFromNegative", [](NotifyList& l, const ObjectList&) { l.move(-1, 0); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"MovePastEnd", [](NotifyList& l, const ObjectList&) { l.move(0, 4); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"Swap", [](NotifyList& l, const ObjectList&) { l.swap(0, 2); },
             5, 2, "0", 0, "2", "2,1,0,3"},
    ListCase{"SwapWithSelf", [](NotifyList& l, const ObjectList&) { l.swap(1, 1); },
             0, 0, "", 0, "", "0,1,2,3"},
    ListCase{"Clear", [](NotifyList& l, const ObjectList&) { l.clear(); },
             6, -1, "", -1, "0,1,2,3", ""}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(QtBaseNotifyList, ClearOfEmptyListEmitsNothing)
{
    NotifyList list;
    Recorder recorder(list);
    list.clear();
    // An empty list has nothing to clear, so neither signal fires.
    EXPECT_TRUE(recorder.before.empty() && recorder.after.empty());
}

TEST(QtBaseNotifyList, ClearedItemsLiveWhileAReceiverKeepsTheArguments)
{
    NotifyList list;
    list.append(makeItems(3));
    QPointer<QObject> first = list.at(0).data();
    Recorder recorder(list);
    list.clear();
    // The Recorder's stored arguments still share the cleared items, so the first one stays alive
    // until they are dropped.
    EXPECT_FALSE(first.isNull());
    recorder.before.clear();
    recorder.after.clear();
    EXPECT_TRUE(first.isNull()) << "the list shares ownership only";
}

TEST(QtBaseNotifyList, QueriesFindByObjectAndBoundTheirIndex)
{
    NotifyList list;
    const ObjectList items = makeItems(2);
    list.append(ObjectList{items[0], items[1], items[0]});
    EXPECT_EQ(list.indexOf(items[0]), 0);
    // The second argument is the index to start from: items[0] is found again at 2, and items[1]
    // is not found at all from 2 on.
    EXPECT_EQ(list.indexOf(items[0].data(), 1), 2) << "first at or after the start";
    EXPECT_EQ(list.indexOf(items[1].data(), 2), -1);
    EXPECT_EQ(list.indexOf(static_cast<const QObject*>(nullptr)), -1);
    // at gives a null pointer for any index outside 0..count-1 rather than failing.
    EXPECT_TRUE(list.at(-1).isNull());
    EXPECT_TRUE(list.at(list.count()).isNull());
    EXPECT_EQ(list.at(1), items[1]);
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(list.isEmpty());
}
