/*
 * Renders a slideshow to a file with a named preset and blocks the caller until the producer's
 * completion callback delivers its result. The mutex, condition variable and flag live on this
 * stack frame, which stays alive until the callback has run.
 */
#include "support/produce_file.h"

#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/settings_keys.h"

#include <condition_variable>
#include <mutex>

namespace framory::bench {

namespace slideshow2 = orvane::media::slideshow2;

slideshow2::slideshow_produce::Result produceFile(const slideshow2::slideshow_ptr& show, const std::string& path,
                                                  const std::string& preset)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    slideshow2::slideshow_produce::Result result{};
    auto producer = slideshow2::slideshow_produce_creator::create(
        show, path, orvane::media_settings::create(slideshow2::keys::kProducePreset, preset));
    producer->produce({}, [&](slideshow2::slideshow_produce::Result r) {
        std::lock_guard<std::mutex> lock(mutex);
        result = r;
        finished = true;
        changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate returns at once when the callback already ran before this wait, and it ignores
    // spurious wakeups.
    changed.wait(lock, [&] { return finished; });
    return result;
}

} // namespace framory::bench
