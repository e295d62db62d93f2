#pragma once
// common_slideshow_settings_impl: reads the nine slideshow keys of a settings
// map into the slideshow_settings record and calls the renderer's hooks.
//
// Locks: the settings lock around each key, the timeline lock inside it for
// "slide-duration", "align-to-audio" and "limit-slides"; hooks run holding
// them (lock order: settings, timeline, renderer, slide list, photo cache).

#include "ORVCommonSlideshowImpl.h"

#include "orvane/media/types.h"
#include "orvane/slideshow2/slideshow_settings.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <string>

namespace orvane::media::slideshow2 {

class common_slideshow_settings_impl : public common_slideshow_impl {
public:
    explicit common_slideshow_settings_impl(slide_factory factory);

    // Throws boost::bad_lexical_cast for a value that does not read and
    // errors::invalid_operation for an aspect with other than two "/" parts;
    // the keys before it keep their new values.
    void apply_settings(boost::shared_ptr<media_settings> settings) override;

    const slideshow_settings& settings() const { return *settings_; }
    // For the slideshow_context: slides keep the record alive.
    boost::shared_ptr<const slideshow_settings> settings_ptr() const { return settings_; }

protected:
    boost::mutex& timeline_mutex() { return timeline_mutex_; }
    // A key that shapes the timing changed; the slide list did not. By
    // default the same as a list change.
    virtual void on_change_timing() { on_change_timeline(); }

private:
    boost::shared_ptr<slideshow_settings> settings_;
    boost::mutex settings_mutex_;
    boost::mutex timeline_mutex_;
};

// "16/9" → {16, 9} (empty parts merged: "16//9" too); "1.5" or "1,5" → the
// nearest fraction with both terms ≤ 255 ({3, 2}).
orv_rational_t parse_aspect_str(const std::string& text);

// Frame size for a height and aspect: both even, width rounded to nearest
// before evening (481 at 16/9 → 852 × 480). False when the aspect's
// denominator is 0, or a side would be negative or above max_frame_side.
constexpr double max_frame_side = 16384;
bool frame_geometry(double frameHeight, orv_rational_t aspect, int& width, int& height);

// The timeline in ms for `slides` slides (the limited count) and a soundtrack
// of `audio_ms` (DBL_MAX for the silent track of unbounded length).
struct slideshow_timing {
    double total_ms = 0;       // D: the soundtrack's length when aligned to a real one, else n × slide duration
    double slide_ms = 0;       // S = D / n; 0 without slides
    double transition_ms = 0;  // T, as set
};
slideshow_timing derive_timing(const slideshow_settings& settings, std::size_t slides, double audio_ms);

} // namespace orvane::media::slideshow2
