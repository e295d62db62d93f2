/*
 * Stands in for a track that may be set later and answers its duration. A duration function can
 * override it, with the flag telling the function whether the track's own duration is unbounded.
 */
#include "orvane/media/audio_track.h"

namespace orvane::media {

audio_track_proxy::audio_track_proxy(duration_function duration) : duration_(std::move(duration)) {}

audio_track_proxy::audio_track_proxy(audio_track_ptr track, duration_function duration)
    : track_(std::move(track)), duration_(std::move(duration))
{
}

void audio_track_proxy::set_audio_track(audio_track_ptr track, duration_function duration)
{
    track_ = std::move(track);
    duration_ = std::move(duration);
}

double audio_track_proxy::get_duration() const
{
    // For an unbounded track, duration_(false) is asked first. Then duration_(true) is asked, and
    // then the track's own value. Without a track the result is 0, and a non-positive answer falls
    // through to the next case.
    if (track_ && track_->get_duration() >= unbounded && duration_) {
        if (const double length = duration_(false); length > 0)
            return length;
    }
    if (duration_) {
        if (const double length = duration_(true); length > 0)
            return length;
    }
    return track_ ? track_->get_duration() : 0;
}

} // namespace orvane::media
