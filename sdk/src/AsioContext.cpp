/*
 * Keeps named io_context pools, each with its own threads, and creates a pool the first time its
 * name is asked for, with a thread count taken from ThreadsConfig: the name's entry in the map, or
 * else the default. reconfigure() resizes pools that already exist. A pool grows by starting
 * threads and shrinks by posting handlers that end the threads that run them. stop(), which the
 * destructor also calls, destroys every pool and refuses later requests.
 */
#include "orvane/AsioContext.h"

#include "orvane/log2.h"
#include "orvane/logger.h"

#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <exception>
#include <stdexcept>

namespace orvane {

namespace {

// Thrown by the handlers that shrink a pool; the thread that runs one ends.
class InterruptionException : public std::exception {
};

} // namespace

const std::string AsioContext::DEFAULT_POOL_NAME;

// ThreadsConfig

AsioContext::ThreadsConfig::ThreadsConfig(std::size_t defaultCount)
    : defaultNewThreadsCount_(getDefaultNewThreadsCount(defaultCount))
{
}

AsioContext::ThreadsConfig::ThreadsConfig(std::unordered_map<std::string, std::size_t> threadsCountMap,
                                          std::size_t defaultCount)
    : threadsCountMap_(std::move(threadsCountMap)), defaultNewThreadsCount_(getDefaultNewThreadsCount(defaultCount))
{
}

std::size_t AsioContext::ThreadsConfig::getDefaultNewThreadsCount(std::size_t count)
{
    return getDefaultNewThreadsCount(count, std::thread::hardware_concurrency());
}

// A nonzero count is kept as given. Otherwise half the processors is used, and 2 when that half is
// 0. For example, 8 processors give 4, and 1 processor, or an unknown count of 0, gives 2.
std::size_t AsioContext::ThreadsConfig::getDefaultNewThreadsCount(std::size_t count, unsigned processors)
{
    if (count != 0)
        return count;
    const std::size_t half = processors / 2;
    return half != 0 ? half : 2;
}

std::size_t AsioContext::ThreadsConfig::getThreadsCount(const std::string& name) const
{
    const auto found = threadsCountMap_.find(name);
    // Names absent from the map get the default, so every pool has some count.
    return found != threadsCountMap_.end() ? found->second : defaultNewThreadsCount_;
}

bool AsioContext::ThreadsConfig::operator==(const ThreadsConfig& other) const
{
    // Only the per-name map is compared; the default count plays no part.
    return threadsCountMap_ == other.threadsCountMap_;
}

AsioContext::ThreadsConfig& AsioContext::ThreadsConfig::merge(const ThreadsConfig& other)
{
    // Entries of `other` overwrite equal names; names only in this map stay.
    for (const auto& [name, count] : other.threadsCountMap_)
        threadsCountMap_[name] = count;
    return *this;
}

// IoContext

AsioContext::IoContext::IoContext(std::size_t threadsCount)
    : work_(boost::asio::make_work_guard(io_)), threadsCount_(threadsCount)
{
    // The work guard keeps io_.run() from returning while the pool is idle, so the threads can
    // wait for work.
    startThreads(threadsCount);
}

AsioContext::IoContext::~IoContext()
{
    // Releasing the guard and stopping the context makes every run() return. Join then waits for
    // each thread, including ones that already ended by interruption.
    work_.reset();
    io_.stop();
    for (std::thread& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
}

void AsioContext::IoContext::resize(std::size_t threadsCount)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (threadsCount == threadsCount_)
        return;
    if (threadsCount > threadsCount_) {
        // For example, going from 4 to 2 threads posts two throwing handlers. Each ends whichever
        // thread runs it. Ended threads stay in threads_ until the destructor joins them.
        startThreads(threadsCount - threadsCount_);
    } else {
        for (std::size_t i = threadsCount; i < threadsCount_; ++i)
            boost::asio::post(io_, [] { throw InterruptionException(); });
    }
    threadsCount_ = threadsCount;
}

void AsioContext::IoContext::startThreads(std::size_t count)
{
    threads_.reserve(threads_.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        threads_.emplace_back([this] { threadFunc(); });
}

void AsioContext::IoContext::threadFunc()
{
    Log2::write_impl(severity::info, "AsioContext::IoContext::threadFunc started");
    // Any exception other than an interruption is logged, and run() is entered again, so the
    // thread keeps serving the context.
    for (;;) {
        try {
            io_.run();
            Log2::write_impl(severity::info, "AsioContext::IoContext::threadFunc finished");
            return;
        } catch (const InterruptionException&) {
            Log2::write_impl(severity::info, "AsioContext::IoContext::threadFunc interrupted");
            return;
        } catch (...) {
            Log2::write_impl(severity::error,
                             aux::format("AsioContext::IoContext::threadFunc unknown exception is thrown : %1%",
                                         boost::current_exception_diagnostic_information(true)));
        }
    }
}

// AsioContext

AsioContext::AsioContext(ThreadsConfig config) : config_(std::move(config)) {}

AsioContext::~AsioContext()
{
    stop();
}

AsioContext::IoContext& AsioContext::internalIoContext(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_)
        throw std::runtime_error("Cannot get io context: AsioContext is stopped");
    // operator[] inserts an empty slot. It is erased when construction throws, so a later call
    // tries again.
    std::unique_ptr<IoContext>& pool = pools_[name];
    if (!pool) {
        const std::size_t count = config_.getThreadsCount(name);
        Log2::write_impl(severity::info,
                         aux::format("Creating new io context pool '%1%' with %2% thread(s)", name, count));
        try {
            pool = std::make_unique<IoContext>(count);
        } catch (...) {
            pools_.erase(name);
            throw;
        }
    }
    return *pool;
}

boost::asio::io_context& AsioContext::ioContext(const std::string& name)
{
    return internalIoContext(name).io();
}

boost::asio::io_context::strand AsioContext::strand(const std::string& name)
{
    return boost::asio::io_context::strand(ioContext(name));
}

boost::asio::executor_work_guard<boost::asio::io_context::executor_type> AsioContext::work(const std::string& name)
{
    return boost::asio::make_work_guard(ioContext(name));
}

void AsioContext::reconfigure(const ThreadsConfig& config)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || config == config_)
        return;
    config_.merge(config);
    // Only pools that already exist are resized; a pool created later reads its count from
    // config_.
    for (const auto& [name, count] : config_.threadsCountMap()) {
        const auto pool = pools_.find(name);
        if (pool != pools_.end())
            pool->second->resize(count);
    }
}

void AsioContext::reconfigure(std::size_t defaultCount)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A new default resizes only the pools that have no count of their own in the map.
    if (stopped_ || defaultCount == config_.getDefaultNewThreadsCount())
        return;
    config_.setDefaultNewThreadsCount(defaultCount);
    for (const auto& [name, pool] : pools_) {
        if (config_.threadsCountMap().count(name) == 0)
            pool->resize(defaultCount);
    }
}

void AsioContext::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_)
        return;
    stopped_ = true;
    // The default pool is destroyed after all the others.
    for (auto& [name, pool] : pools_) {
        if (name != DEFAULT_POOL_NAME)
            pool.reset();
    }
    const auto defaultPool = pools_.find(DEFAULT_POOL_NAME);
    if (defaultPool != pools_.end())
        defaultPool->second.reset();
    pools_.clear();
}

} // namespace orvane
