// band_workers: helper threads parked on a condition variable; each run
// publishes a job under a new generation number, and the bands are handed
// out through one atomic counter.
#include "slideshow2/band_workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::media::slideshow2 {

// State shared by the caller and its helpers. The mutex guards every field but `next`, which
// threads bump without the lock once a run has been published.
struct band_workers::team {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<std::thread> helpers;
    // A helper compares this with the last run it served. A spurious wakeup, or a notify it
    // arrives late for, therefore never repeats or skips a run.
    unsigned long generation = 0;   // one per run
    bool stopping = false;
    unsigned busy = 0;              // helpers still inside the current run

    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t bands = 0;
    std::atomic<std::size_t> next{0};

    void take_bands()
    {
        // fetch_add gives each band index to exactly one thread. A thread leaves once the counter
        // passes `bands`, so the counter may end up to one per thread beyond it.
        for (std::size_t band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;)
            (*work)(band);
    }

    void stop()
    {
        {
            // Set under the lock, so a helper between its predicate check and its wait cannot miss
            // the notify below.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& h : helpers)
            h.join();
        helpers.clear();
    }

    void helper()
    {
        // Starts at 0, the initial generation, so helpers wait until the first run().
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            // Released while working, so the other helpers can wake and take bands too.
            lock.unlock();
            take_bands();
            lock.lock();
            // The last helper out wakes the caller, which waits on busy == 0 under this mutex.
            if (--busy == 0)
                done.notify_one();
        }
    }
};

band_workers::band_workers(unsigned threads) : team_(std::make_unique<team>())
{
    try {
        // Starts threads − 1 helpers; the caller is the remaining one.
        for (unsigned i = 1; i < threads; ++i)
            team_->helpers.emplace_back([t = team_.get()] { t->helper(); });
    } catch (...) {
        team_->stop();   // joins the helpers already started
        throw;
    }
}

band_workers::~band_workers()
{
    team_->stop();
}

unsigned band_workers::threads() const
{
    return static_cast<unsigned>(team_->helpers.size()) + 1;
}

void band_workers::run(std::size_t bands, const std::function<void(std::size_t)>& work)
{
    team& t = *team_;
    // With no helpers, or fewer than two bands, the caller works alone, without locking.
    if (t.helpers.empty() || bands < 2) {
        for (std::size_t band = 0; band < bands; ++band)
            work(band);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        t.work = &work;
        t.bands = bands;
        t.next.store(0, std::memory_order_relaxed);
        // Every helper must pass through this run before the caller returns, even one that finds
        // no band left. No helper can still hold `work`, which refers to the caller's function.
        t.busy = static_cast<unsigned>(t.helpers.size());
        ++t.generation;
    }
    t.wake.notify_all();
    t.take_bands();
    std::unique_lock<std::mutex> lock(t.mutex);
    t.done.wait(lock, [&] { return t.busy == 0; });
    t.work = nullptr;
}

} // namespace orvane::media::slideshow2
