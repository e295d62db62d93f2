// Base::NotifyListModel
#include "Base/NotifyListModel.h"

#include "Base/NotifyList.h"
#include "Base/NotifyObject.h"

#include <QMetaProperty>

namespace Base {

namespace {

// Property names map to roles in order: propertyNames_[i] gets firstPropertyRole + i.
constexpr int firstPropertyRole = NotifyListModel::ObjectRole + 1;

} // namespace

NotifyListModel::NotifyListModel(NotifyList* list, const QStringList& propertyNames, QObject* parent)
    : QAbstractListModel(parent), list_(list), propertyNames_(propertyNames)
{
    // Objects already in the list are watched at once, since no Insert will ever report them.
    for (int i = 0; i < list->count(); ++i)
        connectObject(list->at(i).data());
    connect(list, &NotifyList::listAboutToBeChanged, this, &NotifyListModel::onListAboutToBeChanged);
    connect(list, &NotifyList::listChanged, this, &NotifyListModel::onListChanged);
}

NotifyListModel::~NotifyListModel()
{
    // With no list left there is nothing to disconnect.
    if (!list_)
        return;
    for (int i = 0; i < list_->count(); ++i)
        disconnectObject(list_->at(i).data());
    disconnect(list_, nullptr, this, nullptr);
}

int NotifyListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: a flat model answers 0 for any row as parent.
    if (parent.isValid() || !list_)
        return 0;
    return list_->count();
}

QVariant NotifyListModel::data(const QModelIndex& index, int role) const
{
    if (!list_ || !index.isValid() || index.row() >= list_->count())
        return {};
    // ObjectRole returns the raw QObject*; other roles read the named property. With names
    // {"title","size"}, role ObjectRole + 2 reads "size".
    QObject* object = list_->at(index.row()).data();
    if (role == ObjectRole)
        return QVariant::fromValue(object);
    const int name = role - firstPropertyRole;
    if (!object || name < 0 || name >= propertyNames_.size())
        return {};
    return object->property(propertyNames_.at(name).toLatin1().constData());
}

Qt::ItemFlags NotifyListModel::flags(const QModelIndex& index) const
{
    // The root index, which is not a row, is still reported enabled.
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index);
}

QHash<int, QByteArray> NotifyListModel::roleNames() const
{
    // "object" plus each property name, the names QML delegates use to reach the roles.
    QHash<int, QByteArray> names{{ObjectRole, "object"}};
    for (int i = 0; i < propertyNames_.size(); ++i)
        names.insert(firstPropertyRole + i, propertyNames_.at(i).toLatin1());
    return names;
}

void NotifyListModel::connectObject(QObject* object) const
{
    watch(object, true);
}

void NotifyListModel::disconnectObject(QObject* object) const
{
    watch(object, false);
}

void NotifyListModel::connectObjects(const ObjectList& objects) const
{
    for (const auto& object : objects)
        connectObject(object.data());
}

void NotifyListModel::disconnectObjects(const ObjectList& objects) const
{
    for (const auto& object : objects)
        disconnectObject(object.data());
}

void NotifyListModel::watch(QObject* object, bool connect) const
{
    // Without names only list changes refresh rows.
    if (!object || propertyNames_.isEmpty())
        return;
    auto* self = const_cast<NotifyListModel*>(this);
    // NotifyObject instances report through their own signals; any other object gets each named
    // property's NOTIFY signal wired to metaObjectPropertyChanged.
    if (auto* notifying = qobject_cast<NotifyObject*>(object)) {
        if (connect) {
            QObject::connect(notifying, &NotifyObject::propertyChanged, self,
                             &NotifyListModel::notifyObjectPropertyChanged);
            QObject::connect(notifying, &NotifyObject::updateRequested, self,
                             &NotifyListModel::notifyObjectUpdateRequested);
        } else {
            QObject::disconnect(notifying, &NotifyObject::propertyChanged, self,
                                &NotifyListModel::notifyObjectPropertyChanged);
            QObject::disconnect(notifying, &NotifyObject::updateRequested, self,
                                &NotifyListModel::notifyObjectUpdateRequested);
        }
        return;
    }
    const QMetaObject* meta = object->metaObject();
    // The refresh slot is looked up by signature so it can pair with the notify signals, which are
    // only known as QMetaMethod.
    const QMetaMethod refresh =
        metaObject()->method(metaObject()->indexOfSlot("metaObjectPropertyChanged()"));
    for (const QString& name : propertyNames_) {
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // Properties the object lacks, or that have no NOTIFY signal, are never refreshed
        // individually.
        if (index < 0 || !meta->property(index).hasNotifySignal())
            continue;
        const QMetaMethod signal = meta->property(index).notifySignal();
        if (connect)
            QObject::connect(object, signal, self, refresh);
        else
            QObject::disconnect(object, signal, self, refresh);
    }
}

void NotifyListModel::onListAboutToBeChanged(const ListChangedSignalArgs& args)
{
    // Each begin call mirrors the list's args; Replace and Swap keep the row count, so they need
    // only dataChanged afterwards.
    switch (args.action()) {
    case ListChangedSignalArgs::Insert:
        // Inserting two items at index 3 announces rows 3 to 4.
        beginInsertRows({}, args.index(), args.index() + args.items().size() - 1);
        break;
    case ListChangedSignalArgs::Remove:
        beginRemoveRows({}, args.oldIndex(), args.oldIndex() + args.oldItems().size() - 1);
        break;
    case ListChangedSignalArgs::Move: {
        // The item-model protocol counts the destination before the moved
        // rows are taken out: moving down lands one further.
        const int destination = args.oldIndex() < args.index() ? args.index() + 1 : args.index();
        beginMoveRows({}, args.oldIndex(), args.oldIndex() + args.oldItems().size() - 1, {},
                      destination);
        break;
    }
    case ListChangedSignalArgs::Reset:
        beginResetModel();
        break;
    case ListChangedSignalArgs::Replace:
    case ListChangedSignalArgs::Swap:
        break;
    }
}

void NotifyListModel::onListChanged(const ListChangedSignalArgs& args)
{
    switch (args.action()) {
    // Connections follow membership: new items are watched only once their rows exist, removed
    // ones are unwatched after their rows go.
    case ListChangedSignalArgs::Insert:
        endInsertRows();
        connectObjects(args.items());
        break;
    case ListChangedSignalArgs::Replace:
        emit dataChanged(index(args.index()), index(args.index() + args.items().size() - 1));
        disconnectObjects(args.oldItems());
        connectObjects(args.items());
        break;
    case ListChangedSignalArgs::Remove:
        endRemoveRows();
        disconnectObjects(args.oldItems());
        break;
    case ListChangedSignalArgs::Move:
        endMoveRows();
        break;
    case ListChangedSignalArgs::Swap:
        rowChanged(args.oldIndex());
        rowChanged(args.index());
        break;
    // A clear from NotifyList passes empty items, so only the old objects are unwatched.
    case ListChangedSignalArgs::Reset:
        endResetModel();
        disconnectObjects(args.oldItems());
        connectObjects(args.items());
        break;
    }
}

void NotifyListModel::notifyObjectPropertyChanged(const PropertyChangedSignalArgs& args)
{
    // Only listed properties are reported; senders not in the list are ignored.
    if (!list_ || !propertyNames_.contains(args.property()))
        return;
    const int row = list_->indexOf(args.sender());
    if (row < 0)
        return;
    const QByteArray name = args.property().toLatin1();
    const QHash<int, QByteArray> names = roleNames();
    // The role is found by reverse lookup of the name in roleNames, so only that role refreshes.
    rowChanged(row, {names.key(name, 0)});
}

void NotifyListModel::notifyObjectUpdateRequested()
{
    updateItem(sender());
}

void NotifyListModel::metaObjectPropertyChanged()
{
    // Which property's NOTIFY signal fired is unknown here: all roles.
    updateItem(sender());
}

// The row is found by pointer; an object no longer in the list causes no update.
void NotifyListModel::updateItem(QObject* object)
{
    if (!list_)
        return;
    const int row = list_->indexOf(object);
    if (row >= 0)
        rowChanged(row);
}

void NotifyListModel::rowChanged(int row, const QVector<int>& roles)
{
    // An empty roles vector means every role changed.
    emit dataChanged(index(row), index(row), roles);
}

} // namespace Base
