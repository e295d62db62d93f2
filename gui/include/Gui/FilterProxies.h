#pragma once
// Gui::BasicFilters, Gui::AdvancedFilters: the filter list of a
// SortFilterModel split for views, on/off filters and all other kinds.
#include <QSortFilterProxyModel>

namespace Gui {

class BasicFilters : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit BasicFilters(QObject* parent = nullptr);

protected:
    // Rows whose filter is a switch filter.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class AdvancedFilters : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit AdvancedFilters(QObject* parent = nullptr);

protected:
    // Rows whose filter is of any other kind.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace Gui
