// Gui::ListModelWithIndex: selection rules, list replacement and the order
// of its signals.
#include "Gui/ComboBoxItemData.h"
#include "Gui/ListModelWithIndex.h"
#include "signal_log.h"
#include "support/qt/qt_print.h"

#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>

namespace {

using framory::test::SignalLog;
using Gui::ListModelWithIndex;

// Pairs a model with a SignalLog that records the names of its four change signals in emission
// order. It also keeps the int argument of each indexChanged, which the tests read as the index
// held before the change.
struct WatchedList {
    // The signals are connected only after the model is built from values, so nothing the
    // constructor does appears in the log.
    explicit WatchedList(const QVariantList& values) : model(values)
    {
        log.watch(&model, &ListModelWithIndex::indexChanged, "index");
        log.watch(&model, &ListModelWithIndex::listChanged, "list");
        log.watch(&model, &ListModelWithIndex::variantListChanged, "variantList");
        log.watch(&model, &ListModelWithIndex::valueChanged, "value");
        // The lambda captures this, so a WatchedList must stay where it was built while the model
        // can still emit.
        QObject::connect(&model, &ListModelWithIndex::indexChanged, [this](int previous) { previousIndexes << previous; });
    }
    ListModelWithIndex model;
    SignalLog log;
    QList<int> previousIndexes;
};

const QVariantList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

TEST(GuiListModelWithIndex, SelectsOnlyPositionsInsideTheList)
{
    WatchedList list(abc);
    EXPECT_EQ(list.model.index(), -1);
    EXPECT_FALSE(list.model.value().isValid());

    // Selecting 2 from nothing emits index and then value, and the recorded previous index is -1.
    list.model.setIndex(2);
    EXPECT_EQ(list.log.take(), (QStringList{"index", "value"}));
    EXPECT_EQ(list.previousIndexes, QList<int>{-1});
    EXPECT_EQ(list.model.value().toString(), "c");

    // 3 is past the end of the three items, -2 is below -1, and 2 is already selected. Each case
    // leaves the index at 2 and emits nothing.
    for (int ignored : {3, -2, 2}) {
        list.model.setIndex(ignored);
        EXPECT_TRUE(list.log.take().isEmpty()) << ignored;
        EXPECT_EQ(list.model.index(), 2);
    }

    // -1 is accepted as a real change: it clears the selection, and value() becomes an invalid
    // QVariant.
    list.model.setIndex(-1);
    EXPECT_EQ(list.log.take(), (QStringList{"index", "value"}));
    EXPECT_FALSE(list.model.value().isValid());
}

TEST(GuiListModelWithIndex, SetListAnnouncesOnlyRealChanges)
{
    // Each case selects indexBefore, replaces the list, and compares the exact order of the
    // signals and the resulting index.
    struct Case {
        const char* name;
        int indexBefore;
        QVariantList newValues;
        QStringList signalsExpected;
        int indexAfter;
    };
    const QVariantList xyz{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const QVariantList xbc{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")};
    const QVariantList abz{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")};
    // Worked case: with 0 selected, abz still holds "a" at 0, so only list and variantList fire.
    // With xbc, "x" replaces "a" at 0, so value fires as well.
    const Case cases[] = {
        {"equal element by element", 2, QVariantList(abc), {}, 2},
        {"new values while 2 is selected", 2, xyz, {"list", "variantList", "index", "value"}, 0},
        // The index stays at 0 but the value there changed.
        {"new value at the selected 0", 0, xbc, {"list", "variantList", "value"}, 0},
        {"same value at the selected 0", 0, abz, {"list", "variantList"}, 0},
        {"empty list", 1, {}, {"list", "variantList", "index", "value"}, -1},
        {"from nothing selected", -1, xyz, {"list", "variantList", "index", "value"}, 0},
    };
    for (const Case& c : cases) {
        WatchedList list(abc);
        list.model.setIndex(c.indexBefore);
        // Both take() and clear() discard what setIndex produced, so only setList's effects are
        // compared.
        list.log.take();
        list.previousIndexes.clear();
        list.model.setList(c.newValues);
        EXPECT_EQ(list.log.take(), c.signalsExpected) << c.name;
        EXPECT_EQ(list.model.index(), c.indexAfter) << c.name;
        // The previous index is checked only when index fired, and it must equal indexBefore.
        if (c.signalsExpected.contains("index")) {
            EXPECT_EQ(list.previousIndexes, QList<int>{c.indexBefore}) << c.name;
        }
    }
}

TEST(GuiListModelWithIndex, ListShowsComboBoxItemsByTheirLabels)
{
    // There are two ComboBoxItemData entries, a plain int and a QSize. list() shows their labels,
    // then "7", then an empty string for the QSize.
    ListModelWithIndex model({QVariant::fromValue(Gui::ComboBoxItemData("Low", 1, "Small file")),
                              QVariant::fromValue(Gui::ComboBoxItemData("High", 3, "Best picture")), QVariant(7),
                              QVariant::fromValue(QSize(1, 2))});
    EXPECT_EQ(model.list(), (QStringList{"Low", "High", "7", ""}));
    ASSERT_EQ(model.variantList().size(), 4);
    // variantList() keeps the original variants, so the item at 1 still carries its value 3.
    EXPECT_EQ(model.variantList().at(1).value<Gui::ComboBoxItemData>().value(), QVariant(3));
}

TEST(GuiListModelWithIndex, EqualComboBoxItemsAreNoChange)
{
    // The helper builds one-item lists that differ only in the description text.
    const auto items = [](const char* description) {
        return QVariantList{QVariant::fromValue(Gui::ComboBoxItemData("Low", 1, description))};
    };
    WatchedList list(items("Small file"));
    // Equal items produce no signals, but a different description alone counts as a new list and
    // emits all four signals.
    list.model.setList(items("Small file"));
    EXPECT_TRUE(list.log.take().isEmpty());
    list.model.setList(items("Smaller file"));
    EXPECT_EQ(list.log.take(), (QStringList{"list", "variantList", "index", "value"}));
}

} // namespace
