#pragma once
// gil_slideshow_core::cache: the decoded photos of three slides at the size
// the frame needs. A miss loads the slide's photo on a thread of its own and
// its successor's on another; the first frame of a slide loads the next
// one ahead, so a steady slideshow holds the shown slide, the one before it
// (needed during a transition) and the one after it, and rarely waits.
// A miss's loads decode at the renderer's priority (it waits for the one,
// the other is due within the slide); the load started on a slide's first
// frame, ahead of need, as background work (orvane/thread_priority.h).
//
// Called by the renderer under its frame lock. Each load decodes into its
// own image and publishes it only if its entry was not reset or given to
// another slide meanwhile (a generation number per entry); the renderer gets
// shared, never-changing images, so an eviction cannot touch a photo being
// drawn. The destructor waits for the loads still running.

#include "slideshow2/gil_slideshow_core.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::media::slideshow2 {

class gil_slideshow_core::cache {
public:
    using image_ptr = boost::shared_ptr<const boost::gil::rgb8_image_t>;
    static constexpr int entries_count = 3;

    explicit cache(gil_slideshow_core& core);
    ~cache();
    cache(const cache&) = delete;
    cache& operator=(const cache&) = delete;

    // The photo of slide `index`, loading it first if needed: a 0 × 0 image
    // when the slide has no open photo. Throws error_unreadable_photo, naming
    // the file, when its photo cannot be read (until the entry is loaded
    // again), and boost::thread_resource_error when no load thread can be
    // started.
    image_ptr at(std::size_t index);
    // Forgets every entry; loads still running are dropped when they end.
    void reset();

    // The slide each entry holds (-1: empty), the loads started (of them,
    // those read ahead) and the resets so far.
    std::array<int, entries_count> held_slides() const;
    std::uint64_t loads_started() const;
    std::uint64_t loads_ahead() const;
    std::uint64_t resets() const;

private:
    struct shared_state;
    struct load_request;

    int find(int index) const;
    // The entry loaded longest ago (greatest age, the lower entry on a tie)
    // among those not holding one of `keep`.
    int find_oldest(std::initializer_list<int> keep) const;
    void grow();
    // Claims the entry for the slide and starts its load, as background work
    // when it is `ahead` of the slide shown; `lock` (the state's) is
    // released while the slide is read.
    void load_async(int index, int entry, bool ahead, boost::mutex::scoped_lock& lock);
    load_request prepare(int index) const;
    static void load(const boost::shared_ptr<shared_state>& state, int entry, std::uint64_t generation,
                     const load_request& request);
    static image_ptr load_impl(const load_request& request);
    void reap_finished_loads();

    gil_slideshow_core& core_;
    boost::shared_ptr<shared_state> state_;
    std::vector<boost::thread> loads_;
};

} // namespace orvane::media::slideshow2
