#pragma once
// SerialWorker: one thread of its own that runs posted work in posting order.
// Its queue is shared with the thread, so the owner may even be destroyed on
// that very thread (by the last reference a piece of work held): the thread
// then leaves once that work is done. Destruction drops work not yet started.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::instagram2 {

class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `work`; an exception it throws is logged and the thread goes on.
    void post(std::function<void()> work);

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopped = false;
    };
    static void run(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

} // namespace orvane::instagram2
