// Notification::NotificationsFilter, Notification::NewNotificationsFilter.
#include "Notification/NotificationsFilter.h"

#include "Base/NotifyListModel.h"
#include "Notification/Notification.h"

namespace Notification {
namespace {

const Notification* notificationAt(const QModelIndex& index)
{
    // Yields null when the row's object under ObjectRole is missing or is not a Notification.
    return qobject_cast<const Notification*>(index.data(Base::NotifyListModel::ObjectRole).value<QObject*>());
}

} // namespace

bool NotificationsFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Notification* a = notificationAt(left);
    const Notification* b = notificationAt(right);
    // Newer notifications sort first: timestamps 200 and 100 put the 200 row above the 100 row.
    // When the timestamps are equal, or a row lacks a notification, source row order decides.
    if (a && b && a->timestamp() != b->timestamp())
        return a->timestamp() > b->timestamp();
    return left.row() < right.row();
}

bool NewNotificationsFilter::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const Notification* notification = notificationAt(sourceModel()->index(row, 0, parent));
    // Hides rows without a Notification and rows whose metaInfo is "irrelevant".
    return notification && notification->metaInfo() != QLatin1String("irrelevant");
}

} // namespace Notification
