/*
 * Tests NotifyListModel, the item model over a NotifyList, and NotifySelectionModel. The model
 * gives each row an object role at 257 and one role per property name from 258 on. It follows list
 * changes with begin/end signals that QAbstractItemModelTester checks. Item notifications become
 * dataChanged: a NotifyObject's named property refreshes only its role, while other notifications
 * refresh the whole row with an empty role list. The fixture collects tester faults through a
 * message handler and renders dataChanged calls as text.
 */
#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifyObject.h"
#include "Base/NotifySelectionModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using Base::NotifyList;
using Base::NotifyListModel;
using Base::ObjectList;

namespace {

// Announces its changes through the generic NotifyObject signal.
class NotifyItem : public Base::NotifyObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(int size READ size)
public:
    NotifyItem(QString name, int size) : name_(std::move(name)), size_(size) {}
    QString name() const { return name_; }
    int size() const { return size_; }
    void setSize(int size)
    {
        const int old = size_;
        size_ = size;
        // The model matches this name letter for letter against its property names, so a name in
        // another case refreshes nothing.
        emitPropertyChanged("size", size, old);
    }

private:
    QString name_;
    int size_;
};

// A plain object with a NOTIFY signal per property.
class PlainItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    QString name() const { return name_; }
    void setName(const QString& name)
    {
        name_ = name;
        emit nameChanged();
    }
signals:
    void nameChanged();

private:
    QString name_;
};

ObjectList notifyItems(int count)
{
    ObjectList items;
    for (int i = 0; i < count; ++i)
        items.append(QSharedPointer<NotifyItem>::create(QString("item%1").arg(i), i * 10));
    return items;
}

NotifyItem* itemAt(const NotifyList& list, int row)
{
    return static_cast<NotifyItem*>(list.at(row).data());
}

// Collects the model tester's findings. The one finding allowed: the root
// index reports Qt::ItemIsEnabled (the tester expects no flags there), which
// the list's QML views rely on.
QStringList testerFaults;

void collectTesterFaults(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only tester failures are kept, minus the one about the root's flags. Every other message is
    // dropped here rather than passed to the previous handler.
    if (type == QtWarningMsg && message.startsWith("FAIL!") && !message.contains("flags == Qt::ItemIsDropEnabled"))
        testerFaults << message;
}

struct QtBaseListModel : testing::Test {
    void SetUp() override
    {
        testerFaults.clear();
        previousHandler = qInstallMessageHandler(collectTesterFaults);
    }
    void TearDown() override
    {
        // The tester goes first, while the collecting handler is still installed; then the handler
        // is restored and the findings are checked.
        tester.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(testerFaults.isEmpty()) << testerFaults.join('\n').toStdString();
    }

    QtMessageHandler previousHandler = nullptr;
    // Declared before the model, tester and spy, so they are destroyed before the list they watch.
    NotifyList list;
    std::unique_ptr<NotifyListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> changed;

    void make(int count, const QStringList& names = {"name", "size"})
    {
        list.append(notifyItems(count));
        // Roles follow the order of names: by default "name" is 258 and "size" is 259.
        model = std::make_unique<NotifyListModel>(&list, names);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        changed = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::dataChanged);
    }

    // Rows and roles of every dataChanged so far, as "row:roles" texts.
    QStringList dataChanges() const
    {
        QStringList out;
        for (const auto& call : *changed) {
            const auto top = call[0].value<QModelIndex>(), bottom = call[1].value<QModelIndex>();
            QStringList roles;
            for (int role : call[2].value<QVector<int>>())
                roles << QString::number(role);
            // For example, "2-2:259" is a change of size in row 2, and "2-2:" is a whole-row
            // refresh.
            out << QString("%1-%2:%3").arg(top.row()).arg(bottom.row()).arg(roles.join('+'));
        }
        return out;
    }
};

} // namespace

TEST_F(QtBaseListModel, RolesNameTheObjectAndEachProperty)
{
    make(2);
    const auto roles = model->roleNames();
    // Roles start at 257 (Qt::UserRole + 1) with the object itself, followed by one role per name
    // in the order given.
    EXPECT_EQ(roles.value(257), "object");
    EXPECT_EQ(roles.value(258), "name");
    EXPECT_EQ(roles.value(259), "size");
    EXPECT_EQ(roles.size(), 3);

    const QModelIndex second = model->index(1);
    EXPECT_EQ(model->data(second, NotifyListModel::ObjectRole).value<QObject*>(), list.at(1).data());
    EXPECT_EQ(model->data(second, 258), QVariant("item1"));
    EXPECT_EQ(model->data(second, 259), QVariant(10));
    // Role 260 has no name, DisplayRole is not served, and an invalid index yields nothing, so
    // each gives an invalid QVariant.
    EXPECT_FALSE(model->data(second, 260).isValid());
    EXPECT_FALSE(model->data(second, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), 258).isValid());
    EXPECT_EQ(model->flags(QModelIndex()), Qt::ItemIsEnabled);
}

TEST_F(QtBaseListModel, FollowsEveryListChangeThroughTheModelProtocol)
{
    // The tester reports every protocol fault (counts, begin/end pairs).
    make(5);
    QSignalSpy moving(model.get(), &QAbstractItemModel::rowsAboutToBeMoved);
    list.move(1, 3);
    list.move(3, 1);
    ASSERT_EQ(moving.size(), 2);
    EXPECT_EQ(moving[0][1].toInt(), 1);
    EXPECT_EQ(moving[0][2].toInt(), 1);
    // In the signal arguments, [1] and [2] are the first and last source rows and [4] is the
    // destination. Qt counts the destination before the rows are taken out, so moving row 1 to row
    // 3 gives 4.
    EXPECT_EQ(moving[0][4].toInt(), 4) << "moving down lands past the target";
    EXPECT_EQ(moving[1][4].toInt(), 1);

    list.append(notifyItems(2));
    list.prepend(notifyItems(3));
    list.insert(4, notifyItems(1)[0]);
    list.remove(0);
    // The list now has 5+2+3+1-1-1 = 9 rows, and the model must match it row by row.
    list.remove(list.count() - 1);
    EXPECT_EQ(model->rowCount(), list.count());
    for (int row = 0; row < list.count(); ++row)
        EXPECT_EQ(model->data(model->index(row), NotifyListModel::ObjectRole).value<QObject*>(),
                  list.at(row).data());

    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    list.clear();
    // Clearing is a reset: one modelReset rather than row removals.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(QtBaseListModel, ReplaceRefreshesTheRowAndForgetsTheOldItem)
{
    make(4);
    const QSharedPointer<QObject> old = list.at(2);
    list.replace(2, notifyItems(1)[0]);
    // Replacing an item is a single whole-row dataChanged for row 2.
    EXPECT_EQ(dataChanges(), QStringList{"2-2:"});
    changed->clear();
    static_cast<NotifyItem*>(old.data())->setSize(99);
    EXPECT_TRUE(changed->isEmpty()) << "the replaced item is no longer watched";
    itemAt(list, 2)->setSize(5);
    EXPECT_EQ(dataChanges(), QStringList{"2-2:259"});
}

TEST_F(QtBaseListModel, SwapRefreshesBothRowsOldIndexFirst)
{
    make(5);
    list.swap(0, 4);
    // swap(0, 4) refreshes row 0 before row 4, after which row 0 shows the former last item.
    EXPECT_EQ(dataChanges(), (QStringList{"0-0:", "4-4:"}));
    EXPECT_EQ(model->data(model->index(0), 258), QVariant("item4"));
}

TEST_F(QtBaseListModel, ClearStopsWatchingTheOldItems)
{
    make(3);
    const ObjectList old{list.at(0), list.at(1), list.at(2)};
    list.clear();
    changed->clear();
    for (const auto& item : old)
        static_cast<NotifyItem*>(item.data())->setSize(1);
    EXPECT_TRUE(changed->isEmpty());
}

TEST_F(QtBaseListModel, NotifyObjectRefreshesOnlyTheAnnouncedRole)
{
    make(3);
    NotifyItem* item = itemAt(list, 1);
    item->setSize(7);
    EXPECT_EQ(dataChanges(), QStringList{"1-1:259"});
    changed->clear();
    item->emitPropertyChanged("color", 1, 0);
    // Neither "color" nor "Size" is one of the names, so no role is found and nothing is
    // refreshed.
    item->emitPropertyChanged("Size", 1, 0);
    EXPECT_TRUE(changed->isEmpty()) << "unknown names and other letter case change nothing";
    // updateRequested names no property, so the whole row is refreshed.
    emit item->updateRequested();
    EXPECT_EQ(dataChanges(), QStringList{"1-1:"});

    // Inserted items are watched too.
    list.append(notifyItems(1));
    changed->clear();
    itemAt(list, 3)->setSize(3);
    EXPECT_EQ(dataChanges(), QStringList{"3-3:259"});
}

TEST_F(QtBaseListModel, PlainItemNotifySignalRefreshesTheWholeRow)
{
    list.append(notifyItems(1));
    auto plain = QSharedPointer<PlainItem>::create();
    list.append(plain);
    // With only "name", role 258 is the sole property role. The model is made after both items are
    // in the list, and the plain item's NOTIFY signal refreshes its row with no roles.
    model = std::make_unique<NotifyListModel>(&list, QStringList{"name"});
    QSignalSpy spy(model.get(), &QAbstractItemModel::dataChanged);
    plain->setName("x");
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(spy[0][2].value<QVector<int>>().isEmpty());
    EXPECT_EQ(model->data(model->index(1), 258), QVariant("x"));
}

TEST_F(QtBaseListModel, ModelWithoutNamesNeverRefreshesForItemNotifications)
{
    make(2, {});
    itemAt(list, 0)->setSize(1);
    emit itemAt(list, 0)->updateRequested();
    EXPECT_TRUE(changed->isEmpty());
    // Without names only the object role exists, and item notifications refresh nothing.
    EXPECT_EQ(model->roleNames().size(), 1);
}

TEST(QtBaseNotifyListModel, OutlivesItsList)
{
    auto list = std::make_unique<NotifyList>();
    list->append(notifyItems(2));
    // survivor keeps the first item alive after the list is gone.
    const QSharedPointer<QObject> survivor = list->at(0);
    NotifyListModel model(list.get(), {"name", "size"});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Destroying the list empties the model: no rows, no data, and no dataChanged for later
    // updates of items it held.
    list.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0), 257).isValid());
    model.updateItem(survivor.data());
    emit static_cast<NotifyItem*>(survivor.data())->updateRequested();
    static_cast<NotifyItem*>(survivor.data())->setSize(3);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(QtBaseNotifySelectionModel, SelectsRangesFromCurrentAndAll)
{
    NotifyList list;
    NotifyListModel model(&list, {});
    Base::NotifySelectionModel selection(&model);
    selection.selectAll();
    selection.selectFromCurrent(model.index(0), QItemSelectionModel::Select);
    // On an empty model, selectAll and selectFromCurrent both leave the selection empty.
    EXPECT_FALSE(selection.hasSelection()) << "empty model, no current index";

    list.append(notifyItems(5));
    selection.selectFromCurrent(model.index(3), QItemSelectionModel::Select);
    EXPECT_FALSE(selection.hasSelection()) << "no current index";
    selection.setCurrentIndex(model.index(1), QItemSelectionModel::NoUpdate);
    // With row 1 as the current index, selecting from the current index to row 3 takes rows 1 to
    // 3: three rows, with row 0 left out.
    selection.selectFromCurrent(model.index(3), QItemSelectionModel::Select);
    EXPECT_EQ(selection.selectedRows().size(), 3);
    EXPECT_FALSE(selection.isRowSelected(0, {}));
    EXPECT_TRUE(selection.isRowSelected(3, {}));

    selection.selectAll();
    EXPECT_EQ(selection.selectedRows().size(), 5);
    selection.unselectAll();
    EXPECT_FALSE(selection.hasSelection());

    const QMetaEnum flags = QMetaEnum::fromType<Base::NotifySelectionModel::NotifySelectionFlags>();
    // The enum keeps QItemSelectionModel's values: ClearAndSelect is Clear|Select, which is 3, and
    // Toggle is 8.
    EXPECT_EQ(flags.keyToValue("ClearAndSelect"), 3);
    EXPECT_EQ(flags.keyToValue("Toggle"), 8);
}

#include "notify_list_model_test.moc"
