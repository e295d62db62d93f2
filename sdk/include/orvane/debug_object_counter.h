#pragma once
// Counts the live objects of one class, for creation and destruction log
// lines: derive from DebugObjectCounter<Self>.

#include <cstdint>
#include <mutex>

namespace orvane {

template <typename Counted>
class DebugObjectCounter {
public:
    static std::int32_t liveObjects()
    {
        std::lock_guard<std::mutex> lock(dbgLock);
        return dbgObjCount;
    }

protected:
    DebugObjectCounter()
    {
        std::lock_guard<std::mutex> lock(dbgLock);
        ++dbgObjCount;
    }
    DebugObjectCounter(const DebugObjectCounter&) : DebugObjectCounter() {}
    DebugObjectCounter& operator=(const DebugObjectCounter&) = default;
    ~DebugObjectCounter()
    {
        std::lock_guard<std::mutex> lock(dbgLock);
        --dbgObjCount;
    }

    static inline std::int32_t dbgObjCount = 0;
    static inline std::mutex dbgLock;
};

} // namespace orvane
