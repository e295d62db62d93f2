/*
 * Tests that Qt's meta-type system knows the Base signal-argument and enum types by name. It also
 * checks that a ListChangedSignalArgs value reaches a receiver in another thread over a queued
 * connection.
 */
#include "Base/ListChangedSignalArgs.h"
#include "Base/NotifyList.h"

#include <QMetaType>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

TEST(QtBaseMetaTypes, RegisteredByNameOnceTheApplicationExists)
{
    // Looked up by name only: nothing in this program has used them yet.
    for (const char* name : {"Base::ListChangedSignalArgs", "Base::ListChangedSignalArgs::Action",
                             "Base::PropertyChangedSignalArgs", "Base::SignalArgs",
                             "Base::PropertyBinding::Mode", "Base::NotifyListModel::Role",
                             "Base::NotifySelectionModel::NotifySelectionFlags"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST(QtBaseMetaTypes, ListChangeCrossesThreadsAsACopy)
{
    QThread thread;
    thread.start();
    QObject receiver;
    receiver.moveToThread(&thread);
    Base::NotifyList list;
    std::atomic<int> delivered{0};
    std::atomic<int> index{-1};
    QObject::connect(&list, &Base::NotifyList::listChanged, &receiver,
                     [&](const Base::ListChangedSignalArgs& args) {
                         index = args.index();
                         ++delivered;
                     }, Qt::QueuedConnection);
    list.append(QSharedPointer<QObject>::create());
    // qWaitFor keeps the event loop running for up to 30 seconds until the other thread has run
    // the lambda; 0 is the appended item's place in the empty list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == 1; }, 30000));
    EXPECT_EQ(index, 0);
    thread.quit();
    thread.wait();
}
