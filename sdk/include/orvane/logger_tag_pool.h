#pragma once
// LoggerTagPool: process-wide numbers for the Tag attribute of loggers whose
// owner has no address worth logging (a transfer, a ranged download). Each
// number is handed out once across all threads: 1, 2, 3, …

#include <atomic>
#include <cstdint>

namespace orvane {

class LoggerTagPool {
public:
    static LoggerTagPool& instance()
    {
        static LoggerTagPool pool;
        return pool;
    }

    std::uint64_t take() { return next_.fetch_add(1, std::memory_order_relaxed); }
    // The next number in the form a logger's tag takes.
    const void* takeTag() { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(take())); }

private:
    LoggerTagPool() = default;
    std::atomic<std::uint64_t> next_{1};
};

} // namespace orvane
