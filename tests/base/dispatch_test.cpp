/*
 * Tests executableInContextThread, which wraps a callable made with Base::Dispatch::bind so that
 * each call is posted to the context object's thread and runs later from that thread's event loop.
 * The tests cover deferred delivery, calls dropped when the context is null or already destroyed,
 * how long a queued call keeps its argument copies, and ordering of calls posted from a worker
 * thread. Everything is driven from the main thread with processEvents or QTest::qWaitFor.
 */
#include "Base/Dispatch.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <thread>
#include <vector>

namespace {

// record() checks that it runs on the receiver's own thread. keep() stores a shared pointer, so
// the tests can watch how long an argument lives.
class Receiver : public QObject {
public:
    void record(int value)
    {
        EXPECT_EQ(QThread::currentThread(), thread());
        values.push_back(value);
    }
    void keep(boost::shared_ptr<int> value) { kept = value; }

    std::vector<int> values;
    boost::shared_ptr<int> kept;
};

} // namespace

using Base::Dispatch::bind;
using Base::Dispatch::executableInContextThread;

TEST(QtBaseDispatch, CallOnOwnThreadRunsLaterFromTheEventLoop)
{
    Receiver receiver;
    boost::function<void(int)> callback = executableInContextThread(&receiver, bind(&Receiver::record, &receiver));
    callback(7);
    // The call must not run inside the caller's call; only processEvents delivers it.
    EXPECT_TRUE(receiver.values.empty()) << "never run inside the caller's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.values, std::vector<int>{7});
}

TEST(QtBaseDispatch, ContextDestroyedBeforeDeliveryDropsCallAndReleasesArguments)
{
    auto receiver = std::make_unique<Receiver>();
    std::function<void(boost::shared_ptr<int>)> callback =
        executableInContextThread(receiver.get(), bind(&Receiver::keep, receiver.get()));
    auto argument = boost::make_shared<int>(1);
    boost::weak_ptr<int> watch = argument;
    callback(argument);
    argument.reset();
    EXPECT_FALSE(watch.expired()) << "the queued call holds its copy";
    // The receiver is destroyed while a call is still queued. The next processEvents runs nothing
    // and frees the queued copy, so watch expires.
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.expired());

    // Called after the context is gone: nothing is posted, the copy goes at once.
    auto late = boost::make_shared<int>(2);
    watch = late;
    callback(std::move(late));
    EXPECT_TRUE(watch.expired());
}

TEST(QtBaseDispatch, NullContextDropsEveryCall)
{
    int calls = 0;
    // With a null context, neither call runs, not even after the event loop has been processed.
    auto callback = executableInContextThread(nullptr, [&calls] { ++calls; });
    callback();
    callback();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(QtBaseDispatch, SharedArgumentOutlivesItsLastOtherOwner)
{
    Receiver receiver;
    // The only copy of value left after the braces close is the one inside the queued call, and it
    // must reach keep().
    auto callback = executableInContextThread(&receiver, bind(&Receiver::keep, &receiver));
    {
        auto value = boost::make_shared<int>(42);
        callback(value);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(receiver.kept);
    EXPECT_EQ(*receiver.kept, 42);
}

TEST(QtBaseDispatch, WorkerCallsArriveOnContextThreadInPostingOrder)
{
    constexpr int calls = 10000;
    Receiver receiver;
    boost::function<void(int)> callback = executableInContextThread(&receiver, bind(&Receiver::record, &receiver));
    std::thread worker([&] {
        for (int i = 0; i < calls; ++i)
            callback(i);
    });
    // The join comes before the wait, so all 10000 posts are done. qWaitFor then pumps events for
    // up to 30 s until every value has arrived, and the order is checked index by index.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.values.size() == calls; }, 30000));
    for (int i = 0; i < calls; ++i)
        ASSERT_EQ(receiver.values[size_t(i)], i);
}
