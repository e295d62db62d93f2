/*
 * Produces silence in a given format, or 44.1 kHz stereo S16 when none is given. Blocks are cut to
 * the remaining duration and the position advances with each read.
 */
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/audio_track.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <limits>

namespace orvane::media {

namespace {
audio_format_ptr formatOrDefault(const boost::shared_ptr<const audio_format>& format)
{
    return format ? audio_format::create(format)
                  : audio_format::create(44100, orv_sample_fmt_s16, 2, audio_channel_layout::stereo);
}
} // namespace

// The largest double stands for a track that never ends.
audio_track_empty::audio_track_empty(const boost::shared_ptr<const audio_format>& format)
    : audio_track_empty(format, std::numeric_limits<double>::max())
{
}

audio_track_empty::audio_track_empty(const boost::shared_ptr<const audio_format>& format, double duration)
    : format_(formatOrDefault(format)), duration_(duration)
{
}

audio_track_ptr audio_track_empty::create(const boost::shared_ptr<const audio_format>& format, double duration)
{
    return boost::make_shared<audio_track_empty>(format, duration);
}

audio_data_timed_ptr audio_track_empty::read_audio(double length)
{
    // Reads are clipped to what remains: with duration 1000, position 900 and length 250, n is
    // 100.
    const double n = std::min(length, duration_ - position_);
    // A null result marks the end, and also answers a zero or negative length.
    if (n <= 0)
        return nullptr;
    auto block =
        boost::make_shared<audio_data_timed>(audio_data_timed{audio_data::create_silence(format_, n), n, position_});
    position_ += n;
    return block;
}

} // namespace orvane::media
