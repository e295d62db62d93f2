#pragma once
// Base::NotifySelectionModel: the item selection model of the QML lists, with
// the operations their keyboard and mouse handling needs.
#include <QItemSelectionModel>

namespace Base {

class NotifySelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    // The selection flags QML passes back to selectFromCurrent.
    enum NotifySelectionFlags {
        NoUpdate = QItemSelectionModel::NoUpdate,
        Select = QItemSelectionModel::Select,
        Toggle = QItemSelectionModel::Toggle,
        ClearAndSelect = QItemSelectionModel::ClearAndSelect,
    };
    Q_ENUM(NotifySelectionFlags)

    explicit NotifySelectionModel(QAbstractItemModel* model);

    // Shift+click / Shift+arrow: the range from the current index to `index`.
    // Nothing without a current index.
    Q_INVOKABLE void selectFromCurrent(const QModelIndex& index,
                                       QItemSelectionModel::SelectionFlags command);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void unselectAll();

private:
    void selectEveryRow(QItemSelectionModel::SelectionFlags command);
};

} // namespace Base
