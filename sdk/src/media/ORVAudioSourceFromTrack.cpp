/*
 * Exposes an audio track as an audio source by forwarding each call to track_ unchanged. Position,
 * duration, skipped length, read blocks and format are therefore all the track's own.
 */
#include "orvane/media/audio_source_from_track.h"

#include "orvane/media/audio_format.h"
#include "orvane/media/audio_track.h"

namespace orvane::media {

double audio_source_from_track::get_duration() const
{
    return track_->get_duration();
}

double audio_source_from_track::get_current_pos() const
{
    return track_->get_current_pos();
}

double audio_source_from_track::skip(double length)
{
    return track_->skip(length);
}

audio_data_timed_ptr audio_source_from_track::read_audio(double length)
{
    return track_->read_audio(length);
}

boost::shared_ptr<audio_format> audio_source_from_track::get_audio_format() const
{
    return track_->get_audio_format();
}

} // namespace orvane::media
