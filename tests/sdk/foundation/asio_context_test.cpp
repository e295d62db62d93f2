/*
 * Checks the thread-pool registry. ThreadsConfig derives, compares and merges per-pool thread
 * counts. AsioContext creates named pools on first use, resizes them on reconfigure and refuses
 * access after stop. Thread counts are never read directly: the tests capture the application log
 * and count the pools' own "Creating", "started", "interrupted" and "finished" records. The
 * expected numbers therefore follow from every thread start, shrink and join along the way.
 */
#include "orvane/AsioContext.h"

#include "support/log_capture.h"

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>

using orvane::AsioContext;
using ThreadsConfig = AsioContext::ThreadsConfig;

namespace {

// Matches records containing the text anywhere, so a message with extra prefix or suffix still
// counts.
std::size_t countContaining(const std::vector<std::string>& records, const std::string& text)
{
    return std::count_if(records.begin(), records.end(),
                         [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

} // namespace

TEST(AsioContextThreadsConfig, DefaultCountFromProcessors)
{
    struct Case {
        std::size_t count;
        unsigned processors;
        std::size_t expected;
    };
    // With a count of zero, the value comes from the processor count: 8 processors give 4, 3 or 2
    // give 1, and 1 or 0 give 2. A nonzero count is used as given, whatever the processors.
    for (const Case& c : {Case{0, 8, 4}, Case{0, 3, 1}, Case{0, 2, 1}, Case{0, 1, 2}, Case{0, 0, 2},
                          Case{5, 8, 5}, Case{1, 0, 1}}) {
        EXPECT_EQ(ThreadsConfig::getDefaultNewThreadsCount(c.count, c.processors), c.expected)
            << c.count << " with " << c.processors << " processors";
    }
    // The instance form gives at least one thread, whatever this machine reports.
    EXPECT_GE(ThreadsConfig(0).getDefaultNewThreadsCount(), 1u);
    ThreadsConfig config(3);
    // A zero set explicitly is kept as zero; the processor rule applies only when deriving the
    // default.
    config.setDefaultNewThreadsCount(0);
    EXPECT_EQ(config.getDefaultNewThreadsCount(), 0u);
}

TEST(AsioContextThreadsConfig, EqualityIgnoresDefaultsAndMergeReplaces)
{
    ThreadsConfig a({{"x", 1}, {"y", 2}}, 3);
    const ThreadsConfig b({{"y", 2}, {"x", 1}}, 7);
    // Equality compares only the per-pool map, in any order; the defaults 3 and 7 differ, yet the
    // configs are equal.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == ThreadsConfig({{"x", 1}}, 3));

    // merge replaces y, adds z and keeps x, but does not take the incoming default 9, so a pool
    // without an entry still gets 3.
    a.merge(ThreadsConfig({{"y", 5}, {"z", 6}}, 9));
    EXPECT_EQ(a.getThreadsCount("x"), 1u);
    EXPECT_EQ(a.getThreadsCount("y"), 5u);
    EXPECT_EQ(a.getThreadsCount("z"), 6u);
    EXPECT_EQ(a.getThreadsCount("other"), 3u);
    EXPECT_EQ(a.getDefaultNewThreadsCount(), 3u);
}

// Thread counts are read from the pools' own records: every thread logs
// "started" once and, when stop() joins it, "finished", unless a shrink
// ended it ("interrupted").
TEST(AsioContext, PoolsAreMadeOnFirstUseAndResizedByReconfigure)
{
    framory::test::AppLogCapture log;
    {
        AsioContext asio(ThreadsConfig({{"a", 3}}, 1));
        boost::asio::io_context& a = asio.ioContext("a");
        // A second lookup returns the same io_context, so the pool is made only once.
        EXPECT_EQ(&asio.ioContext("a"), &a);
        asio.ioContext("b");

        asio.reconfigure(std::size_t{2});                // b 1 → 2; a has its own entry
        asio.reconfigure(ThreadsConfig({{"a", 1}}, 7));  // a 3 → 1; the default stays 2
        asio.ioContext("c");                             // 2 threads
        asio.reconfigure(ThreadsConfig({{"a", 1}}, 9));  // same map: nothing
        asio.reconfigure(std::size_t{2});                // same default: nothing
        asio.reconfigure(ThreadsConfig({{"c", 4}}, 2));  // c 2 → 4

        // After stop, every accessor throws, while reconfigure and a second stop pass silently.
        asio.stop();
        EXPECT_THROW(
            {
                try {
                    asio.ioContext("a");
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Cannot get io context: AsioContext is stopped");
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_THROW(asio.strand(AsioContext::DEFAULT_POOL_NAME), std::runtime_error);
        EXPECT_THROW(asio.work("b"), std::runtime_error);
        asio.reconfigure(std::size_t{5});   // after stop: nothing, no throw
        asio.reconfigure(ThreadsConfig({{"a", 2}}, 5));
        asio.stop();
    }
    const std::vector<std::string> records = log.records();
    // Each pool is created once at its first-use size; later resizes log no new "Creating" record.
    EXPECT_EQ(countContaining(records, "Creating new io context pool 'a' with 3 thread(s)"), 1u);
    EXPECT_EQ(countContaining(records, "Creating new io context pool 'b' with 1 thread(s)"), 1u);
    EXPECT_EQ(countContaining(records, "Creating new io context pool 'c' with 2 thread(s)"), 1u);
    EXPECT_EQ(countContaining(records, "Creating new io context pool"), 3u);
    // a: 3; b: 1 + 1; c: 2 + 2.
    EXPECT_EQ(countContaining(records, "AsioContext::IoContext::threadFunc started"), 9u);
    // Only the shrink of a from 3 to 1 ends threads early, interrupting two. The remaining 9 − 2 =
    // 7 are joined and log "finished".
    EXPECT_EQ(countContaining(records, "AsioContext::IoContext::threadFunc interrupted"), 2u);
    EXPECT_EQ(countContaining(records, "AsioContext::IoContext::threadFunc finished"), 7u);
}

TEST(AsioContext, ShrinkEndsThreadsAfterQueuedWorkAndGrowStartsNewOnes)
{
    framory::test::AppLogCapture log;
    {
        AsioContext asio(ThreadsConfig({{"p", 4}}, 1));
        boost::asio::io_context& io = asio.ioContext("p");
        // Shrinking from 4 to 2 interrupts two threads.
        asio.reconfigure(ThreadsConfig({{"p", 2}}, 1));
        // Work queued after the shrink still runs, on the two threads left.
        std::promise<void> ran;
        boost::asio::post(io, [&] { ran.set_value(); });
        ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        asio.reconfigure(ThreadsConfig({{"p", 4}}, 1));
    }
    const std::vector<std::string> records = log.records();
    // The pool starts 4 threads, 2 are interrupted and the grow starts 2 more. The 4 left finish
    // when the context is destroyed at the end of the scope.
    EXPECT_EQ(countContaining(records, "threadFunc interrupted"), 2u);
    EXPECT_EQ(countContaining(records, "threadFunc started"), 6u);
    EXPECT_EQ(countContaining(records, "threadFunc finished"), 4u);
}

TEST(AsioContext, ThrowingWorkIsLoggedAndItsThreadRunsOn)
{
    framory::test::AppLogCapture log;
    {
        AsioContext asio(ThreadsConfig(1));
        boost::asio::io_context& io = asio.ioContext(AsioContext::DEFAULT_POOL_NAME);
        std::promise<void> ran;
        boost::asio::post(io, [] { throw std::runtime_error("posted work failed"); });
        // The first task throws, yet this second task still runs on the single thread, so the
        // thread outlived the exception.
        boost::asio::post(io, [&] { ran.set_value(); });
        ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    const std::vector<std::string> records = log.records();
    // The exception and its message are logged once, and only one thread ever started, so no
    // replacement thread was made.
    ASSERT_EQ(countContaining(records, "AsioContext::IoContext::threadFunc unknown exception is thrown : "), 1u);
    EXPECT_EQ(countContaining(records, "posted work failed"), 1u);
    EXPECT_EQ(countContaining(records, "threadFunc started"), 1u);
}
