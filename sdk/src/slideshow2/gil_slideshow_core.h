#pragma once
// gil_slideshow_core: the frame renderer. Turns a time on the slideshow's
// timeline into one RGB frame (the one or two visible slides, their opacity
// and pan-and-zoom position, drawn into the target frame), owns the
// slideshow's audio chain (soundtrack behind a proxy and a fade-out), and
// keeps the timing derived from the settings and the slide list.
//
// Locks, in the order they are taken: the frame lock (image_lock: target
// frame, composition, timeline and format changes), the audio lock (the
// soundtrack chain and the back pointer's timing reads), then the slide
// list's and the photo cache's own. Slide list and settings changes reach
// the hooks with the settings and timeline locks held, before all of these.
//
// Shared by the renderer implementation and its media source; the
// implementation detaches it when it goes, after which a source that is
// still held renders nothing and ends at once.

#include "slideshow2/gil_compose_frame.h"
#include "slideshow2/image_lock.h"
#include "slideshow2/locked_audio_track.h"
#include "slideshow2/slideshow_transition_desc.h"

#include "orvane/media/audio_track.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_settings.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <memory>

namespace orvane::media::slideshow2 {

struct slideshow_timing;

class gil_slideshow_core {
public:
    class cache;

    gil_slideshow_core();
    // Waits for photo loads still running.
    ~gil_slideshow_core();
    gil_slideshow_core(const gil_slideshow_core&) = delete;
    gil_slideshow_core& operator=(const gil_slideshow_core&) = delete;

    // The slideshow whose slides and settings are drawn; `slideshow` must
    // stay valid until detach().
    void attach(slideshow::Impl* slideshow, boost::shared_ptr<const slideshow_settings> settings);
    // Forgets the slideshow: later frames are black, the duration 0.
    void detach();

    // Renders the frame for time t (ms) into the target frame.
    void on_change_video_time(double t);
    // Timing, audio fade and photo cache after a slide list change.
    void on_change_timeline();
    // The same after a settings change, but the photo cache is kept unless
    // the derived timing changed: a slider step re-sends every key.
    void on_change_timing();
    // Frame size from the settings' height and aspect.
    void on_change_video_format();
    // A new black width × height target; the photo cache is reset when the
    // size changes (its photos are sized for the frame).
    void recreate_target(int width, int height);
    // Empty: silence of unbounded length.
    void set_audio(boost::shared_ptr<audio_track> track);
    // On: a frame showing a slide whose photo cannot be read throws the
    // cache's error_unreadable_photo. Off (at first): that frame is not drawn
    // and the target keeps the frame before it.
    void require_photos(bool required) { photos_required_ = required; }

    // D, the slideshow's total duration in ms.
    double get_duration();
    double get_frame_rate() const;
    // The faded soundtrack.
    audio_track& get_audio_track() { return audio_; }
    void apply_settings(boost::shared_ptr<media_settings> settings);
    // The audio proxy's duration callback: 0 when `bounded_track` and the
    // slideshow aligns to its audio, else n × slide duration.
    double get_duration_slides(bool bounded_track);

    image_lock& get_image_lock() { return frame_; }
    cache& photo_cache() { return *cache_; }

    // For the photo cache, under the frame lock: the slideshow (null when
    // detached) and the target size.
    slideshow::Impl* slideshow_impl() const { return slideshow_.load(); }
    int target_width() const { return static_cast<int>(frame_.image->width()); }
    int target_height() const { return static_cast<int>(frame_.image->height()); }

private:
    slideshow_timing timing();   // holding the audio lock
    void set_fade_out(const slideshow_timing& timing);   // holding the audio lock
    enum class cache_reset { always, when_timing_changed };
    void update_timeline(cache_reset reset);

    std::atomic<slideshow::Impl*> slideshow_{nullptr};
    std::atomic<bool> photos_required_{false};
    boost::shared_ptr<const slideshow_settings> settings_;

    boost::mutex audio_mutex_;
    audio_track_proxy proxy_;
    audio_track_fade_out fade_out_;
    locked_audio_track audio_;

    image_lock frame_;
    gil_compose_frame compose_;
    std::unique_ptr<cache> cache_;
    slideshow_transition_desc transition_;
    // The timing of the last timeline update (total, slide and transition ms).
    double last_total_ms_ = -1, last_slide_ms_ = -1, last_transition_ms_ = -1;
};

} // namespace orvane::media::slideshow2
