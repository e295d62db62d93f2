#pragma once
// Notification::NotificationsFilter: every notification, newest first (the
// control panel's list). Notification::NewNotificationsFilter: those not yet
// closed from the popup stack, in list order. Both read role "object" of the
// centre's list model.
#include <QSortFilterProxyModel>

namespace Notification {

class NotificationsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class NewNotificationsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    using QSortFilterProxyModel::invalidateFilter;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
};

} // namespace Notification
