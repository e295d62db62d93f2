/*
 * Forwards each audio_track call to the wrapped track while holding the borrowed mutex, one lock
 * per call. Reads from the playback thread therefore cannot interleave with soundtrack or fade
 * changes made under that same mutex.
 */
#include "slideshow2/locked_audio_track.h"

#include "orvane/media/audio_format.h"

namespace orvane::media::slideshow2 {

double locked_audio_track::get_duration() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.get_duration();
}

double locked_audio_track::get_current_pos() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.get_current_pos();
}

double locked_audio_track::skip(double length)
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.skip(length);
}

double locked_audio_track::seek(double position)
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.seek(position);
}

audio_data_timed_ptr locked_audio_track::read_audio(double length)
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.read_audio(length);
}

boost::shared_ptr<audio_format> locked_audio_track::get_audio_format() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return track_.get_audio_format();
}

} // namespace orvane::media::slideshow2
