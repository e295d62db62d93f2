// Gui::BasicFilters, Gui::AdvancedFilters
#include "Gui/FilterProxies.h"

#include "Gui/Filter.h"

#include "Base/NotifyListModel.h"

namespace Gui {
namespace {

// Must equal the text that SwitchFilter::type returns; it splits the filter list between the two
// proxies.
const QString switchFilterType = QStringLiteral("switchfilter");

// The filter of a row of the filter list model; null for anything else.
const Filter* filterAt(const QAbstractItemModel* model, int row, const QModelIndex& parent)
{
    if (!model)
        return nullptr;
    // Reads the row's object through the list model's ObjectRole; an object that is not a Filter
    // yields null after the cast.
    const QVariant item = model->data(model->index(row, 0, parent), Base::NotifyListModel::ObjectRole);
    return qobject_cast<const Filter*>(item.value<QObject*>());
}

} // namespace

BasicFilters::BasicFilters(QObject* parent) : QSortFilterProxyModel(parent) {}

bool BasicFilters::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Filter* filter = filterAt(sourceModel(), sourceRow, sourceParent);
    // Only switch filters pass here, and AdvancedFilters takes every other Filter, so each Filter
    // row shows in exactly one proxy and a row without a Filter in neither.
    return filter && filter->type() == switchFilterType;
}

AdvancedFilters::AdvancedFilters(QObject* parent) : QSortFilterProxyModel(parent) {}

bool AdvancedFilters::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Filter* filter = filterAt(sourceModel(), sourceRow, sourceParent);
    return filter && filter->type() != switchFilterType;
}

} // namespace Gui
