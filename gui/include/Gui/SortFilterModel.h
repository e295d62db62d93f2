#pragma once
// Gui::SortFilterModel: a filtered, sorted view of a list model of QObject
// items (role 257, as Base::NotifyListModel gives them). A derived view model
// appends its filters (and calls connectFilter for each) and its sorters to
// the two lists, then sets its source model.
#include <QSharedPointer>
#include <QSortFilterProxyModel>

#include <memory>

namespace Base {
class NotifyList;
class NotifyListModel;
} // namespace Base

namespace Gui {

class AdvancedFilters;
class BasicFilters;
class Filter;
class Sorter;

class SortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(BasicFilters* filters READ filters CONSTANT)
    Q_PROPERTY(AdvancedFilters* advancedFilters READ advancedFilters CONSTANT)
    Q_PROPERTY(Base::NotifyListModel* sorters READ sorters CONSTANT)
    Q_PROPERTY(int filtersCount READ filtersCount NOTIFY filtersCountChanged)
    Q_PROPERTY(int sortersCount READ sortersCount NOTIFY sortersCountChanged)
    Q_PROPERTY(int selectedSorterIndex READ selectedSorterIndex WRITE setSelectedSorterIndex NOTIFY
                   selectedSorterIndexChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(int filtersEnabledCount READ filtersEnabledCount NOTIFY filtersChanged)
    Q_PROPERTY(bool resetAvailable READ isResetAvailable NOTIFY filtersChanged)
public:
    explicit SortFilterModel(QObject* parent = nullptr);
    ~SortFilterModel() override;

    BasicFilters* filters() const;
    AdvancedFilters* advancedFilters() const;
    Base::NotifyListModel* sorters() const;
    int filtersCount() const;
    int sortersCount() const;

    int selectedSorterIndex() const { return selectedSorterIndex_; }
    // Negative indexes are ignored; one past the sorters is kept and sorts
    // in source order.
    void setSelectedSorterIndex(int index);
    // The selected sorter's key; -1 when there is none or it has no key.
    int selectedSorterKey() const;
    void setSortOrder(Qt::SortOrder order);
    int filtersEnabledCount() const;

    // Whether reset would change anything: a filter on, a sorter other than
    // the first, or the descending order.
    virtual bool isResetAvailable() const;
    // Every filter off, the first sorter, ascending.
    Q_INVOKABLE virtual void reset();

signals:
    void filtersCountChanged();
    void sortersCountChanged();
    void selectedSorterIndexChanged();
    void sortOrderChanged();
    void filtersChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

    // The last word on rows that every enabled filter passed; true here.
    virtual bool customFilter(QObject* item) const;
    // Without a usable sorter: the source order.
    virtual bool defaultSorting(const QModelIndex& left, const QModelIndex& right) const;
    // Re-filters whenever the filter changes.
    virtual void connectFilter(const QSharedPointer<Filter>& filter);
    virtual void disconnectFilter(const QSharedPointer<Filter>& filter);
    // Hooks called after the selected sorter or the order changed.
    virtual void sorterChanged() {}
    virtual void sortOrderWasChanged() {}

    // Owned; declared in the reverse of their destruction order.
    std::unique_ptr<Base::NotifyList> filterList_;
    std::unique_ptr<Base::NotifyListModel> filterListModel_;
    std::unique_ptr<Base::NotifyList> sorterList_;
    std::unique_ptr<Base::NotifyListModel> sorterListModel_;
    std::unique_ptr<BasicFilters> basicFilters_;
    std::unique_ptr<AdvancedFilters> advancedFilters_;

protected slots:
    virtual void filtersHaveChanged();

private:
    Filter* filterAt(int index) const;
    Sorter* sorterAt(int index) const;
    QObject* sourceItem(const QModelIndex& sourceIndex) const;

    int selectedSorterIndex_ = -1;
};

} // namespace Gui
