// Base::NotifySelectionModel
#include "Base/NotifySelectionModel.h"

namespace Base {

NotifySelectionModel::NotifySelectionModel(QAbstractItemModel* model) : QItemSelectionModel(model) {}

// Selects the rectangle spanning the current index and index; without a current index nothing is
// selected.
void NotifySelectionModel::selectFromCurrent(const QModelIndex& index,
                                             QItemSelectionModel::SelectionFlags command)
{
    if (!currentIndex().isValid())
        return;
    select(QItemSelection(currentIndex(), index), command);
}

void NotifySelectionModel::selectAll()
{
    selectEveryRow(QItemSelectionModel::Select);
}

void NotifySelectionModel::unselectAll()
{
    selectEveryRow(QItemSelectionModel::Deselect);
}

// Covers column 0 of each row; an empty or absent model selects nothing.
void NotifySelectionModel::selectEveryRow(QItemSelectionModel::SelectionFlags command)
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows <= 0)
        return;
    select(QItemSelection(model()->index(0, 0), model()->index(rows - 1, 0)), command);
}

} // namespace Base
