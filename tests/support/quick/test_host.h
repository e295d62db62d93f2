#pragma once
// What the window host gives a view, for the QML tests: a component made in a
// context of its own with "dataContext" and "windowContext", and list models
// with a selection model (the toolkit's selection logic works on those).
#include <QObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QStandardItemModel>
#include <QVariant>

namespace Base {
class NotifySelectionModel;
}

namespace framory::test {

class TestHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Creates `component` with the two context properties and the initial
    // (also required) properties, under `parent` when given; null on errors.
    Q_INVOKABLE QObject* create(QQmlComponent* component, const QVariant& dataContext, QObject* windowContext,
                                QQuickItem* parent = nullptr, const QVariantMap& properties = {});
    // Installs a link provider whose support mailbox is `mailto` ("": none).
    Q_INVOKABLE void setSupportAddress(const QString& mailto);
};

// `count` rows of one column; `selectionModel` over them.
class SelectionFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QObject* model READ model CONSTANT)
    Q_PROPERTY(QObject* selectionModel READ selectionModel CONSTANT)
public:
    explicit SelectionFixture(QObject* parent = nullptr);

    int count() const { return model_->rowCount(); }
    void setCount(int count);
    QObject* model() const { return model_; }
    QObject* selectionModel() const;

    // The selected rows in ascending order; the current row (-1 for none).
    Q_INVOKABLE QVariantList selectedRows() const;
    Q_INVOKABLE int currentRow() const;

signals:
    void countChanged();

private:
    QStandardItemModel* model_;
    Base::NotifySelectionModel* selection_;
};

} // namespace framory::test
