/*
 * Checks the bounded queue: timed push and pop give up when the queue is full or empty, clear
 * frees room, and items pass between threads in order.
 */
#include "orvane/utils/concurrent_queue.h"

#include <gtest/gtest.h>

#include <thread>

using orvane::utils::concurrent_queue;

TEST(ConcurrentQueue, TimedCallsGiveUpAfterTheirTime)
{
    concurrent_queue<int> queue(2);
    int item = 0;
    EXPECT_FALSE(queue.timed_wait_and_pop(item, boost::posix_time::milliseconds(10)));
    EXPECT_TRUE(queue.timed_push(1, boost::posix_time::milliseconds(10)));
    EXPECT_TRUE(queue.timed_push(2, boost::posix_time::milliseconds(10)));
    // The capacity of 2 is reached, so the third timed push times out.
    EXPECT_FALSE(queue.timed_push(3, boost::posix_time::milliseconds(10)));
    EXPECT_EQ(queue.size(), 2u);
    queue.clear();
    EXPECT_TRUE(queue.timed_push(3, boost::posix_time::milliseconds(10)));
    ASSERT_TRUE(queue.timed_wait_and_pop(item, boost::posix_time::milliseconds(10)));
    EXPECT_EQ(item, 3);
}

TEST(ConcurrentQueue, HandsItemsOverInOrderBetweenThreads)
{
    // A capacity of 3 makes the producer block again and again over 1000 items, and the order must
    // hold throughout.
    concurrent_queue<int> queue(3);
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i)
            queue.push(i);
    });
    for (int expected = 0; expected < 1000; ++expected) {
        int item = -1;
        queue.wait_and_pop(item);
        ASSERT_EQ(item, expected);
    }
    producer.join();
    EXPECT_TRUE(queue.empty());
}
