// Gui::SortFilterModel
#include "Gui/SortFilterModel.h"

#include "Gui/Filter.h"
#include "Gui/FilterProxies.h"
#include "Gui/Sorter.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"

namespace Gui {

// The list models take raw pointers to the lists, so filterList_ and sorterList_ must be declared
// before their models in the class for these initialisers to see constructed lists.
SortFilterModel::SortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent), filterList_(std::make_unique<Base::NotifyList>()),
      filterListModel_(std::make_unique<Base::NotifyListModel>(filterList_.get(), QStringList())),
      sorterList_(std::make_unique<Base::NotifyList>()),
      sorterListModel_(std::make_unique<Base::NotifyListModel>(sorterList_.get(), QStringList())),
      basicFilters_(std::make_unique<BasicFilters>()), advancedFilters_(std::make_unique<AdvancedFilters>())
{
    // Both filter proxies view the same filter list model and differ only in which filters each
    // one passes through.
    basicFilters_->setSourceModel(filterListModel_.get());
    advancedFilters_->setSourceModel(filterListModel_.get());
    // Invalidating makes each proxy re-run its own row filter over the source model it has just
    // been given.
    basicFilters_->invalidate();
    advancedFilters_->invalidate();
}

SortFilterModel::~SortFilterModel()
{
    // Each filter still in the list is disconnected first, so a filter that outlives this model no
    // longer calls filtersHaveChanged.
    for (int i = 0; i < filterList_->count(); ++i)
        if (const QSharedPointer<Filter> filter = filterList_->at(i).objectCast<Filter>())
            disconnectFilter(filter);
    // Teardown runs in reverse of construction: the proxies go before the list model they view,
    // and each list model goes before the list it wraps.
    advancedFilters_.reset();
    basicFilters_.reset();
    sorterListModel_.reset();
    sorterList_.reset();
    filterListModel_.reset();
    filterList_.reset();
}

BasicFilters* SortFilterModel::filters() const
{
    return basicFilters_.get();
}

AdvancedFilters* SortFilterModel::advancedFilters() const
{
    return advancedFilters_.get();
}

Base::NotifyListModel* SortFilterModel::sorters() const
{
    return sorterListModel_.get();
}

int SortFilterModel::filtersCount() const
{
    return filterList_->count();
}

int SortFilterModel::sortersCount() const
{
    return sorterList_->count();
}

void SortFilterModel::setSelectedSorterIndex(int index)
{
    // Negative indices and a repeat of the current index are ignored, so no signals fire and no
    // re-sort happens.
    if (index < 0 || index == selectedSorterIndex_)
        return;
    selectedSorterIndex_ = index;
    emit selectedSorterIndexChanged();
    emit filtersChanged();
    sorterChanged();
    // Sorting on column 0 with the current order makes lessThan use the new sorter, and invalidate
    // then re-runs filtering as well.
    sort(0, sortOrder());
    invalidate();
}

int SortFilterModel::selectedSorterKey() const
{
    const Sorter* sorter = sorterAt(selectedSorterIndex_);
    // The result is -1 when no Sorter sits at the selected index or the sorter has no key.
    return sorter && sorter->key() ? *sorter->key() : -1;
}

void SortFilterModel::setSortOrder(Qt::SortOrder order)
{
    if (order == sortOrder())
        return;
    // sort() is what changes the value sortOrder() returns, so the signals can only be emitted
    // after it.
    sort(0, order);
    emit sortOrderChanged();
    emit filtersChanged();
    sortOrderWasChanged();
    invalidate();
}

int SortFilterModel::filtersEnabledCount() const
{
    int enabled = 0;
    for (int i = 0; i < filterList_->count(); ++i)
        if (const Filter* filter = filterAt(i); filter && filter->isEnabled())
            ++enabled;
    return enabled;
}

bool SortFilterModel::isResetAvailable() const
{
    // Reset is offered exactly when reset() would change something: an enabled filter, a sorter
    // other than the first, or descending order.
    if (filtersEnabledCount() > 0)
        return true;
    if (!sorterList_->isEmpty() && selectedSorterIndex_ > 0)
        return true;
    return sortOrder() == Qt::DescendingOrder;
}

void SortFilterModel::reset()
{
    for (int i = 0; i < filterList_->count(); ++i)
        if (Filter* filter = filterAt(i))
            filter->reset();
    // These setters carry their own guards, so if index 0 and ascending order are already in
    // effect, no re-sort or signal follows; each filter's reset may still trigger
    // filtersHaveChanged.
    setSelectedSorterIndex(0);
    setSortOrder(Qt::AscendingOrder);
}

bool SortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The object is read from column 0 through ObjectRole and may be null; filters receive it as
    // it is.
    QObject* item = sourceItem(sourceModel()->index(sourceRow, 0, sourceParent));
    for (int i = 0; i < filterList_->count(); ++i) {
        const Filter* filter = filterAt(i);
        // Every enabled filter must accept the row, and the first one that rejects ends the check;
        // disabled filters never reject. customFilter runs last and accepts by default.
        if (filter && filter->isEnabled() && !filter->filter(item))
            return false;
    }
    return customFilter(item);
}

bool SortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    QObject* leftItem = sourceItem(left);
    QObject* rightItem = sourceItem(right);
    // Rows without an object keep their source order, which also keeps the comparison consistent
    // for them.
    if (!leftItem || !rightItem)
        return left.row() < right.row();
    if (const Sorter* sorter = sorterAt(selectedSorterIndex_))
        return sorter->lessThen(leftItem, rightItem);
    // With no Sorter at the selected index, defaultSorting keeps the source row order unless a
    // subclass overrides it.
    return defaultSorting(left, right);
}

bool SortFilterModel::customFilter(QObject*) const
{
    return true;
}

bool SortFilterModel::defaultSorting(const QModelIndex& left, const QModelIndex& right) const
{
    return left.row() < right.row();
}

void SortFilterModel::connectFilter(const QSharedPointer<Filter>& filter)
{
    connect(filter.data(), &Filter::filterChanged, this, &SortFilterModel::filtersHaveChanged);
}

void SortFilterModel::disconnectFilter(const QSharedPointer<Filter>& filter)
{
    disconnect(filter.data(), &Filter::filterChanged, this, &SortFilterModel::filtersHaveChanged);
}

void SortFilterModel::filtersHaveChanged()
{
    emit filtersChanged();
    // Only filtering is redone here, not sorting, because a filter change does not alter the order
    // of the rows that remain.
    invalidateFilter();
}

Filter* SortFilterModel::filterAt(int index) const
{
    // qobject_cast gives null for an entry that is not a Filter, and every caller checks for that.
    return qobject_cast<Filter*>(filterList_->at(index).data());
}

Sorter* SortFilterModel::sorterAt(int index) const
{
    return qobject_cast<Sorter*>(sorterList_->at(index).data());
}

QObject* SortFilterModel::sourceItem(const QModelIndex& sourceIndex) const
{
    // The result is null when the role does not hold a QObject pointer.
    return sourceIndex.data(Base::NotifyListModel::ObjectRole).value<QObject*>();
}

} // namespace Gui
