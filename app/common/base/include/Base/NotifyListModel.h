#pragma once
// Base::NotifyListModel: shows a Base::NotifyList to QML views.
//
// One row per item; role 257 ("object") yields the item itself, role 258 + i
// the item's property named by the i-th name. List changes become the item
// model's begin/end calls; item notifications refresh single rows.
#include "Base/ListChangedSignalArgs.h"
#include "Base/SignalArgs.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

namespace Base {

class NotifyList;

class NotifyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ObjectRole = Qt::UserRole + 1 };
    Q_ENUM(Role)

    // `list` must not be null; the model does not own it and may outlive it.
    NotifyListModel(NotifyList* list, const QStringList& propertyNames, QObject* parent = nullptr);
    ~NotifyListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Start or stop refreshing an item's row on its change notifications.
    void connectObject(QObject* object) const;
    void disconnectObject(QObject* object) const;
    void connectObjects(const ObjectList& objects) const;
    void disconnectObjects(const ObjectList& objects) const;

    // Every role of the object's row changed (nothing if it is not listed).
    void updateItem(QObject* object);

protected slots:
    void onListChanged(const Base::ListChangedSignalArgs& args);
    void onListAboutToBeChanged(const Base::ListChangedSignalArgs& args);
    void notifyObjectPropertyChanged(const Base::PropertyChangedSignalArgs& args);
    void notifyObjectUpdateRequested();
    virtual void metaObjectPropertyChanged();

private:
    void watch(QObject* object, bool connect) const;
    void rowChanged(int row, const QVector<int>& roles = {});

    QPointer<NotifyList> list_;
    const QStringList propertyNames_;
};

} // namespace Base
