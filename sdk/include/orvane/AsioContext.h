#pragma once
// AsioContext: named pools of worker threads, each an io_context run by its
// own threads. A pool is made on first use of its name with the thread count
// that the configuration gives for it; counts can change while pools run.
//
//   auto asio = std::make_shared<orvane::AsioContext>(AsioContext::ThreadsConfig(0));
//   boost::asio::post(asio->ioContext("decode"), work);   // pool "decode" appears
//   asio->reconfigure(AsioContext::ThreadsConfig({{"decode", 1}}, 0));
//
// An exception escaping work on a pool is logged and its thread runs on.
// After stop() (or destruction) every accessor throws std::runtime_error.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane {

class AsioContext {
public:
    class ThreadsConfig {
    public:
        explicit ThreadsConfig(std::size_t defaultCount);
        ThreadsConfig(std::unordered_map<std::string, std::size_t> threadsCountMap, std::size_t defaultCount);

        // `count` itself, or for 0 half the processors that
        // std::thread::hardware_concurrency() reports (2 when that half is 0).
        static std::size_t getDefaultNewThreadsCount(std::size_t count);
        // The same with the processor count given.
        static std::size_t getDefaultNewThreadsCount(std::size_t count, unsigned processors);

        const std::unordered_map<std::string, std::size_t>& threadsCountMap() const { return threadsCountMap_; }
        std::size_t getDefaultNewThreadsCount() const { return defaultNewThreadsCount_; }
        // Stored as given (0 stays 0: such pools have no threads).
        void setDefaultNewThreadsCount(std::size_t count) { defaultNewThreadsCount_ = count; }
        // The map's entry for `name`, else the default count.
        std::size_t getThreadsCount(const std::string& name) const;

        // Compares the maps only; the default counts are ignored.
        bool operator==(const ThreadsConfig& other) const;
        bool operator!=(const ThreadsConfig& other) const { return !(*this == other); }
        // Writes every entry of `other` into this map; the default stays.
        ThreadsConfig& merge(const ThreadsConfig& other);

    private:
        std::unordered_map<std::string, std::size_t> threadsCountMap_;
        std::size_t defaultNewThreadsCount_;
    };

    class IoContext;

    static const std::string DEFAULT_POOL_NAME;

    explicit AsioContext(ThreadsConfig config);
    ~AsioContext();
    AsioContext(const AsioContext&) = delete;
    AsioContext& operator=(const AsioContext&) = delete;

    // The pool's io_context; the pool is made on first use. Throws
    // std::runtime_error "Cannot get io context: AsioContext is stopped"
    // after stop(), as do the two below.
    boost::asio::io_context& ioContext(const std::string& name);
    boost::asio::io_context::strand strand(const std::string& name);
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work(const std::string& name);

    // Merges the map of `config` into the configuration (its default count is
    // ignored) and resizes the existing pools named in it. Nothing when the
    // maps are equal or after stop().
    void reconfigure(const ThreadsConfig& config);
    // A new default count, applied to existing pools without a map entry.
    // Nothing when unchanged or after stop().
    void reconfigure(std::size_t defaultCount);

    // Stops and joins every pool (the default one last) and refuses new ones.
    // Work running on a pool must not call into the context meanwhile.
    void stop();

    IoContext& internalIoContext(const std::string& name);

private:
    ThreadsConfig config_;
    std::unordered_map<std::string, std::unique_ptr<IoContext>> pools_;
    bool stopped_ = false;
    std::mutex mutex_;
};

// One pool: an io_context, a guard that keeps it running while idle, and the
// threads that run it.
class AsioContext::IoContext {
public:
    explicit IoContext(std::size_t threadsCount);
    // Stops the io_context and joins the threads.
    ~IoContext();
    IoContext(const IoContext&) = delete;
    IoContext& operator=(const IoContext&) = delete;

    boost::asio::io_context& io() { return io_; }
    // Grows at once; shrinks by queueing one handler per surplus thread that
    // ends the thread running it (after the work queued before it).
    void resize(std::size_t threadsCount);

private:
    void startThreads(std::size_t count);
    void threadFunc();

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
    std::size_t threadsCount_;
    std::mutex mutex_;
};

} // namespace orvane
