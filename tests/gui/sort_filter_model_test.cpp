// Gui::SortFilterModel over a Base::NotifyListModel of small items: switch
// filters, sorters, the selected sorter past the end, reset and its
// availability, and the basic/advanced split of the filter list.
#include "Gui/Filter.h"
#include "Gui/FilterProxies.h"
#include "Gui/SortFilterModel.h"
#include "Gui/Sorter.h"
#include "signal_log.h"
#include "support/qt/qt_print.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using framory::test::SignalLog;
using Gui::SortFilterModel;

// A null item counts as 0, so filters and sorters can be given a null item without crashing.
int number(QObject* item)
{
    return item ? item->property("n").toInt() : 0;
}

// A filter kind other than the on/off one.
class RangeFilter : public Gui::Filter {
public:
    // The empty second base argument is passed as it stands.
    RangeFilter() : Gui::Filter(QStringLiteral("Range"), QString()) {}
    QString type() const override { return QStringLiteral("rangefilter"); }
    // It is never enabled and accepts every item, so it never hides a row. Its different type()
    // puts it among the advanced filters.
    bool isEnabled() const override { return false; }
    bool filter(QObject*) const override { return true; }
    void reset() override {}
    Attributes attributes() const override { return {}; }
};

// A view model that filters and sorts numbered items.
class Numbers : public SortFilterModel {
public:
    // items_ is declared before source_, so it exists when source_ is built over its address with
    // the single role name "n".
    explicit Numbers(std::initializer_list<int> values) : source_(&items_, {QStringLiteral("n")})
    {
        for (int value : values) {
            auto item = QSharedPointer<QObject>::create();
            item->setProperty("n", value);
            items_.append(item);
        }
        // Only "Even" gets a key; "Above two" gets an empty one.
        even = addSwitch("Even", [](QObject* item) { return number(item) % 2 == 0; }, "even");
        aboveTwo = addSwitch("Above two", [](QObject* item) { return number(item) > 2; }, "");
        // The filter list ends up as Even, Above two and Range, three in all. Only the two switch
        // filters also go through connectFilter.
        filterList_->append(QSharedPointer<QObject>(new RangeFilter));
        // The ascending sorter carries key 10, and the descending one has none, which
        // selectedSorterKey reports as -1.
        sorterList_->append(QSharedPointer<QObject>(
            new Gui::Sorter("Ascending", [](QObject* a, QObject* b) { return number(a) < number(b); }, 10)));
        sorterList_->append(QSharedPointer<QObject>(
            new Gui::Sorter("Descending", [](QObject* a, QObject* b) { return number(a) > number(b); }, boost::none)));
        // The source is attached last, after every filter and sorter is in place.
        setSourceModel(&source_);
    }
    // The source is detached here because members such as source_ are destroyed before the
    // SortFilterModel destructor runs.
    ~Numbers() override { setSourceModel(nullptr); }

    // Each visible row's ObjectRole object is mapped back to its number, in view order.
    QList<int> rows() const
    {
        QList<int> shown;
        for (int row = 0; row < rowCount(); ++row)
            shown << number(index(row, 0).data(Base::NotifyListModel::ObjectRole).value<QObject*>());
        return shown;
    }

    Gui::SwitchFilter* even = nullptr;
    Gui::SwitchFilter* aboveTwo = nullptr;

private:
    // filterList_ holds the shared pointer that keeps the filter alive, so the returned raw
    // pointer stays valid only while the list keeps it.
    Gui::SwitchFilter* addSwitch(const char* name, Gui::SwitchFilter::Predicate&& predicate, const char* key)
    {
        auto filter = QSharedPointer<Gui::SwitchFilter>::create(QString::fromUtf8(name), std::move(predicate),
                                                               QString::fromUtf8(key));
        filterList_->append(filter.staticCast<QObject>());
        connectFilter(filter);
        return filter.data();
    }

    Base::NotifyList items_;
    Base::NotifyListModel source_;
};

TEST(GuiSortFilterModel, ShowsOnlyRowsEveryEnabledFilterAccepts)
{
    Numbers model{5, 2, 6, 1, 4, 3};
    EXPECT_EQ(model.rows(), (QList<int>{5, 2, 6, 1, 4, 3}));
    SignalLog log;
    log.watch(&model, &SortFilterModel::filtersChanged, "filters");

    // From 5, 2, 6, 1, 4, 3, only 6 and 4 are both even and above two. Each enable emits
    // filtersChanged once.
    model.even->setEnabled(true);
    model.aboveTwo->setEnabled(true);
    EXPECT_EQ(model.rows(), (QList<int>{6, 4}));
    EXPECT_EQ(model.filtersEnabledCount(), 2);
    EXPECT_EQ(log.take(), (QStringList{"filters", "filters"}));

    // With only "Above two" left, 5, 6, 4 and 3 remain in source order. Repeating the disable
    // emits nothing.
    model.even->setEnabled(false);
    EXPECT_EQ(model.rows(), (QList<int>{5, 6, 4, 3}));
    model.even->setEnabled(false);
    EXPECT_EQ(log.take(), QStringList{"filters"});
}

TEST(GuiSortFilterModel, SelectedSorterOrdersRowsAndAnIndexPastTheEndKeepsSourceOrder)
{
    Numbers model{5, 2, 6, 1};
    // Sorter 0 compares with <, giving 1, 2, 5, 6, and its key is 10.
    model.setSelectedSorterIndex(0);
    EXPECT_EQ(model.rows(), (QList<int>{1, 2, 5, 6}));
    EXPECT_EQ(model.selectedSorterKey(), 10);

    // A descending order reverses the ascending sorter.
    model.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(model.rows(), (QList<int>{6, 5, 2, 1}));
    model.setSortOrder(Qt::AscendingOrder);

    // Sorter 1 compares with >, so even with an ascending order the rows run 6, 5, 2, 1.
    model.setSelectedSorterIndex(1);
    EXPECT_EQ(model.rows(), (QList<int>{6, 5, 2, 1}));
    EXPECT_EQ(model.selectedSorterKey(), -1) << "the second sorter has no key";

    // Index 5 is stored even though there are only two sorters. No sorter applies, so the rows go
    // back to source order.
    model.setSelectedSorterIndex(5);
    EXPECT_EQ(model.selectedSorterIndex(), 5);
    EXPECT_EQ(model.rows(), (QList<int>{5, 2, 6, 1}));
    EXPECT_EQ(model.selectedSorterKey(), -1);

    model.setSelectedSorterIndex(-1);
    EXPECT_EQ(model.selectedSorterIndex(), 5) << "negative indexes are ignored";
}

TEST(GuiSortFilterModel, ResetRestoresTheDefaultViewOnce)
{
    Numbers model{3, 1, 2};
    SignalLog log;
    log.watch(&model, &SortFilterModel::selectedSorterIndexChanged, "selectedSorterIndex");
    log.watch(&model, &SortFilterModel::sortOrderChanged, "sortOrder");
    log.watch(&model, &SortFilterModel::filtersChanged, "filters");

    EXPECT_FALSE(model.isResetAvailable());
    // Reset is reported as unavailable, yet it still selects sorter 0, emitting
    // selectedSorterIndex and filters once each. A second reset changes nothing.
    model.reset();
    EXPECT_EQ(model.selectedSorterIndex(), 0);
    EXPECT_EQ(log.take(), (QStringList{"selectedSorterIndex", "filters"}));
    EXPECT_EQ(model.rows(), (QList<int>{1, 2, 3}));
    model.reset();
    EXPECT_TRUE(log.take().isEmpty());

    model.setSortOrder(Qt::DescendingOrder);
    EXPECT_TRUE(model.isResetAvailable());
    model.setSelectedSorterIndex(1);
    model.even->setEnabled(true);
    log.take();
    model.reset();
    // The order is fixed: a filters signal comes first, and one more follows each of the sorter
    // index and the sort order.
    EXPECT_EQ(log.take(), (QStringList{"filters", "selectedSorterIndex", "filters", "sortOrder", "filters"}));
    EXPECT_FALSE(model.even->isEnabled());
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
    EXPECT_FALSE(model.isResetAvailable());
    EXPECT_EQ(model.rows(), (QList<int>{1, 2, 3}));
}

TEST(GuiSortFilterModel, BasicFiltersShowSwitchFiltersAndAdvancedTheOthers)
{
    Numbers model{1};
    EXPECT_EQ(model.filtersCount(), 3);
    EXPECT_EQ(model.sortersCount(), 2);
    // The basic proxy shows the two switch filters, and the advanced proxy shows only the
    // RangeFilter.
    ASSERT_EQ(model.filters()->rowCount(), 2);
    ASSERT_EQ(model.advancedFilters()->rowCount(), 1);
    // The cast yields null for any row whose object is not a Gui::Filter.
    const auto filterAt = [](QAbstractItemModel* proxy, int row) {
        return qobject_cast<Gui::Filter*>(
            proxy->index(row, 0).data(Base::NotifyListModel::ObjectRole).value<QObject*>());
    };
    EXPECT_EQ(filterAt(model.filters(), 1)->name(), "Above two");
    EXPECT_EQ(filterAt(model.advancedFilters(), 0)->type(), "rangefilter");
}

TEST(GuiSortFilterModel, SwitchFilterAttributesAndDescriptions)
{
    Gui::SwitchFilter keyless(QStringLiteral("Faces"), [](QObject*) { return true; }, QString());
    // With an empty key, key() is empty, and enabling the filter still gives no attributes.
    EXPECT_FALSE(keyless.key());
    keyless.setEnabled(true);
    EXPECT_TRUE(keyless.attributes().empty());
    EXPECT_FALSE(keyless.hasDescription());
    EXPECT_EQ(keyless.description().title(), "");

    Gui::SwitchFilter keyed(QStringLiteral("Faces"), [](QObject*) { return true; }, QStringLiteral("faces"));
    keyed.setEnabled(true);
    // A keyed filter that is enabled reports its key with the value "true".
    EXPECT_EQ(keyed.attributes(), (Gui::Filter::Attributes{{"faces", "true"}}));
    keyed.setDescription(QStringLiteral("Faces"), QStringLiteral("Photos with people"));
    EXPECT_TRUE(keyed.property("hasDescription").toBool());
    EXPECT_EQ(keyed.property("description").value<Gui::FilterDescription>().text(), "Photos with people");

    Gui::Sorter noComparison(QStringLiteral("Broken"), {}, boost::none);
    // An empty comparison function is called as it stands, so lessThen throws
    // std::bad_function_call.
    EXPECT_THROW(noComparison.lessThen(nullptr, nullptr), std::bad_function_call);
}

} // namespace
