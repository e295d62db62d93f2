// gil_slideshow_core::cache: three entries under one lock, loads on joinable
// threads that publish their image only into the entry generation that
// asked for it.
#include "slideshow2/gil_slideshow_cache.h"

#include "slideshow2/produce_errors.h"

#include "orvane/errors.h"
#include "orvane/image/photo_desc.h"
#include "orvane/image/read_photo.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/photo.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/thread_priority.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>
#include <climits>
#include <string>

namespace orvane::media::slideshow2 {

struct gil_slideshow_core::cache::shared_state {
    struct entry {
        image_ptr image;              // set when ready
        bool ready = false;
        int slide_index = -1;         // -1: empty
        int age = 0;                  // loads started since this entry's
        bool hit = false;             // shown at least once since loaded
        bool no_photo = false;        // loaded before the slide had a photo
        bool unreadable = false;      // the photo could not be read
        std::string path;             // the photo's, when unreadable
        std::uint64_t generation = 0; // bumped whenever the entry is claimed or reset
    };

    mutable boost::mutex mutex;
    boost::condition_variable loaded;
    std::array<entry, entries_count> entries;
    std::uint64_t loads_started = 0;
    std::uint64_t loads_ahead = 0;
    std::uint64_t resets = 0;
};

// What a load reads, gathered on the rendering thread: the load thread
// needs nothing of the slideshow, which may be gone when it ends.
struct gil_slideshow_core::cache::load_request {
    bool has_photo = false;
    image::photo_desc desc;
    std::uint64_t bound = 0;   // pixels on the measured side
    image::gil::read_photo::load_mode_t mode = 0;
};

gil_slideshow_core::cache::cache(gil_slideshow_core& core) : core_(core), state_(boost::make_shared<shared_state>())
{
}

gil_slideshow_core::cache::~cache()
{
    reset();
    for (boost::thread& load : loads_)
        load.join();
}

std::array<int, gil_slideshow_core::cache::entries_count> gil_slideshow_core::cache::held_slides() const
{
    boost::mutex::scoped_lock lock(state_->mutex);
    std::array<int, entries_count> held{};
    for (int e = 0; e < entries_count; ++e)
        held[e] = state_->entries[e].slide_index;
    return held;
}

std::uint64_t gil_slideshow_core::cache::loads_started() const
{
    boost::mutex::scoped_lock lock(state_->mutex);
    return state_->loads_started;
}

std::uint64_t gil_slideshow_core::cache::loads_ahead() const
{
    boost::mutex::scoped_lock lock(state_->mutex);
    return state_->loads_ahead;
}

std::uint64_t gil_slideshow_core::cache::resets() const
{
    boost::mutex::scoped_lock lock(state_->mutex);
    return state_->resets;
}

// find, find_oldest and grow run under the state's lock.

int gil_slideshow_core::cache::find(int index) const
{
    for (int e = 0; e < entries_count; ++e)
        if (state_->entries[e].slide_index == index)
            return e;
    return -1;
}

int gil_slideshow_core::cache::find_oldest(std::initializer_list<int> keep) const
{
    int oldest = -1;
    for (int e = 0; e < entries_count; ++e) {
        const auto& entry = state_->entries[e];
        if (entry.slide_index >= 0 && std::find(keep.begin(), keep.end(), entry.slide_index) != keep.end())
            continue;
        if (oldest < 0 || entry.age > state_->entries[oldest].age)
            oldest = e;
    }
    return oldest;
}

void gil_slideshow_core::cache::grow()
{
    for (auto& entry : state_->entries)
        ++entry.age;
}

gil_slideshow_core::cache::load_request gil_slideshow_core::cache::prepare(int index) const
{
    load_request request;
    slideshow::Impl* show = core_.slideshow_impl();
    if (!show)
        return request;
    slide_ptr slide;
    try {
        slide = show->get_slide(static_cast<std::size_t>(index));
    } catch (const errors::failure&) {
        return request;   // gone from the list: a slide without photo
    }
    const photo_ptr shown = slide->get_impl()->get_photo();
    if (!shown || !shown->get_impl())
        return request;
    const double pw = shown->get_impl()->width(), ph = shown->get_impl()->height();
    if (!(pw > 0 && ph > 0))
        return request;
    // The photo must cover 1.2 × the frame on both sides (pan-and-zoom moves
    // and zooms within that), whatever the shapes of photo and frame: a
    // portrait photo is measured by its height (mode 1), any other by its
    // longer side (mode 0). A 4000 × 3000 photo for a 1920 × 1080 frame gets
    // 2304 pixels on its longer side; a portrait photo for a 960 × 1920 frame
    // gets 2304 on its height (1.2 × the width would leave it too small).
    const double need_w = 1.2 * core_.target_width(), need_h = 1.2 * core_.target_height();
    request.mode = pw < ph ? 1 : 0;
    const double measured = pw < ph ? ph : std::max(pw, ph);
    const double bound = std::max(need_w * measured / pw, need_h * measured / ph);
    request.bound = bound >= 1 ? static_cast<std::uint64_t>(bound) : 1;
    request.desc = shown->get_photo_desc();
    request.has_photo = true;
    return request;
}

void gil_slideshow_core::cache::load_async(int index, int e, bool ahead, boost::mutex::scoped_lock& lock)
{
    grow();
    auto& entry = state_->entries[e];
    entry.ready = false;
    entry.slide_index = index;
    entry.age = 0;
    entry.hit = false;
    entry.no_photo = false;
    entry.unreadable = false;
    entry.image.reset();
    const std::uint64_t generation = ++entry.generation;
    ++state_->loads_started;
    state_->loads_ahead += ahead ? 1 : 0;
    // The slide list's lock comes before the cache's: read the slide with
    // the cache unlocked. Only the rendering thread claims entries, so the
    // claim above stands meanwhile.
    lock.unlock();
    try {
        const load_request request = prepare(index);
        reap_finished_loads();
        // A photo due keeps the renderer's priority: beside a busy program,
        // decodes at the background one held a preview's first second of
        // pictures back. Only the one read ahead yields.
        loads_.emplace_back([state = state_, e, generation, request, ahead] {
            if (ahead)
                run_as_background_work();
            load(state, e, generation, request);
        });
    } catch (...) {
        lock.lock();
        if (entry.generation == generation) {   // no load will end this claim
            entry.slide_index = -1;
            ++entry.generation;
        }
        throw;
    }
    lock.lock();
}

void gil_slideshow_core::cache::reap_finished_loads()
{
    loads_.erase(std::remove_if(loads_.begin(), loads_.end(),
                                [](boost::thread& load) { return load.try_join_for(boost::chrono::milliseconds(0)); }),
                 loads_.end());
}

gil_slideshow_core::cache::image_ptr gil_slideshow_core::cache::load_impl(const load_request& request)
{
    auto image = boost::make_shared<boost::gil::rgb8_image_t>();
    if (request.has_photo) {
        image::gil::read_photo reader;
        reader.open(request.desc);
        reader.read_image(*image, request.bound, request.mode);
    }
    return image;
}

void gil_slideshow_core::cache::load(const boost::shared_ptr<shared_state>& state, int e, std::uint64_t generation,
                                     const load_request& request)
{
    image_ptr image;
    bool unreadable = false;
    try {
        image = load_impl(request);
    } catch (...) {
        // Logged once per load: the renderer asks again for every frame.
        orv_log_record(orv_log_warning, "[gil_slideshow_core::cache] load failed, cannot read the photo ",
                       request.desc.get_url(), ": ", boost::current_exception_diagnostic_information());
        image = boost::make_shared<boost::gil::rgb8_image_t>();
        unreadable = true;
    }
    boost::mutex::scoped_lock lock(state->mutex);
    auto& entry = state->entries[e];
    if (entry.generation != generation)
        return;   // reset or given to another slide meanwhile
    entry.image = std::move(image);
    entry.ready = true;
    entry.no_photo = !request.has_photo;
    entry.unreadable = unreadable;
    entry.path = request.desc.get_url();
    state->loaded.notify_all();
}

gil_slideshow_core::cache::image_ptr gil_slideshow_core::cache::at(std::size_t position)
{
    const int index = static_cast<int>(std::min<std::size_t>(position, INT_MAX - 1));
    slideshow::Impl* show = core_.slideshow_impl();
    const int count = show ? static_cast<int>(std::min<std::size_t>(show->get_slides_count(), INT_MAX)) : 0;
    const bool has_next = index + 1 < count;

    boost::mutex::scoped_lock lock(state_->mutex);
    int e = find(index);
    if (e < 0) {
        // Keep the neighbours: the previous slide is needed in a transition.
        // Nothing was read ahead: the successor is due within this slide too.
        e = find_oldest({index - 1, index + 1});
        load_async(index, e, false, lock);
        if (has_next && find(index + 1) < 0)
            load_async(index + 1, find_oldest({index - 1, index}), false, lock);
    } else if (state_->entries[e].ready && state_->entries[e].no_photo) {
        // Loaded while the slide's photo was still opening: read the photo
        // once it is there.
        lock.unlock();
        const bool opened = prepare(index).has_photo;
        lock.lock();
        if (opened)
            load_async(index, e, false, lock);
    } else if (!state_->entries[e].hit) {
        state_->entries[e].hit = true;
        if (has_next && find(index + 1) < 0)
            load_async(index + 1, find_oldest({index - 1, index}), true, lock);
    }
    auto& entry = state_->entries[e];
    const std::uint64_t generation = entry.generation;
    // Every load ends and publishes (a failure as an empty image), and only
    // this thread claims or resets entries while it waits here.
    state_->loaded.wait(lock, [&] { return entry.ready || entry.generation != generation; });
    if (entry.ready && entry.unreadable)
        BOOST_THROW_EXCEPTION(error_unreadable_photo() << boost::errinfo_file_name(entry.path));
    return entry.ready ? entry.image : boost::make_shared<boost::gil::rgb8_image_t>();
}

void gil_slideshow_core::cache::reset()
{
    boost::mutex::scoped_lock lock(state_->mutex);
    for (auto& entry : state_->entries) {
        entry.ready = false;
        entry.slide_index = -1;
        entry.hit = false;
        entry.no_photo = false;
        entry.unreadable = false;
        entry.image.reset();
        ++entry.generation;
    }
    ++state_->resets;
    state_->loaded.notify_all();
}

} // namespace orvane::media::slideshow2
