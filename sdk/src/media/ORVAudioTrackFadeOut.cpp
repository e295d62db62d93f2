/*
 * Wraps a track, passing blocks through until the fade starts. Over the fade, each block is faded
 * linearly from level 1 to 0, and after it reads return null. Positions and lengths are in the
 * milliseconds the envelope filter divides by 1000.
 */
#include "orvane/media/audio_filter.h"
#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvane::media {

audio_track_fade_out::audio_track_fade_out(audio_track& track) : track_(track) {}
audio_track_fade_out::~audio_track_fade_out() = default;

void audio_track_fade_out::set_properties(double start, double length, double unused)
{
    properties_.start = start;
    properties_.length = length;
    properties_.unused = unused;
}

audio_data_timed_ptr audio_track_fade_out::read_audio(double length)
{
    const double pos = track_.get_current_pos();
    if (properties_.start > pos + length)
        return track_.read_audio(length);   // wholly before the fade
    // Milliseconds left until the fade ends, counted from the current position.
    const double rest = properties_.start + properties_.length - pos;
    if (std::min(length, rest) <= 0)
        return nullptr;   // the track ends where the fade ends

    audio_data_timed_ptr block = track_.read_audio(length);
    if (!block)
        return block;
    // The ramp is measured from the beginning of this block.
    properties_.envelope = boost::make_shared<audio_filter_envelope>(track_.get_audio_format());
    const auto settings = media_settings::create()
                              ->set_param<double>("t0", properties_.start - pos)
                              ->set_param<double>("t1", properties_.start + properties_.length - pos)
                              ->set_param<double>("l0", 1)
                              ->set_param<double>("l1", 0);
    properties_.envelope->apply(settings.get());
    properties_.envelope->push_back(block->data.get());
    audio_data_ptr faded = properties_.envelope->pop_front(properties_.envelope->get_samples_count());
    // The original duration and position are kept, with the faded samples in place of the read
    // ones.
    return boost::make_shared<audio_data_timed>(audio_data_timed{faded, block->duration, block->position});
}

} // namespace orvane::media
