/*
 * Forwards each video_source call to whatever target() returns at that moment, and when that is
 * null answers as an empty source: zero duration, position and frame rate, disabled, no frame and
 * no format.
 */
#include "orvane/media/video_source_proxy.h"

#include "orvane/media/video_format.h"

namespace orvane::media {

double video_source_proxy::get_duration() const
{
    video_source* t = target();
    return t ? t->get_duration() : 0;
}

double video_source_proxy::get_current_pos() const
{
    video_source* t = target();
    return t ? t->get_current_pos() : 0;
}

double video_source_proxy::skip(double length)
{
    video_source* t = target();
    // With no target a skip moves nowhere and reports position 0.
    return t ? t->skip(length) : 0;
}

bool video_source_proxy::enabled() const
{
    video_source* t = target();
    return t ? t->enabled() : false;
}

void video_source_proxy::enabled(bool on)
{
    if (video_source* t = target())
        t->enabled(on);
}

video_data_timed_ptr video_source_proxy::read_video()
{
    video_source* t = target();
    return t ? t->read_video() : nullptr;
}

bool video_source_proxy::try_read_video(video_data_timed_ptr& frame)
{
    // With no target the read counts as finished: the frame is reset and true returned, as a
    // buffered source does once its stream ended.
    if (video_source* t = target())
        return t->try_read_video(frame);
    frame.reset();
    return true;
}

boost::shared_ptr<video_format> video_source_proxy::get_video_format() const
{
    video_source* t = target();
    return t ? t->get_video_format() : nullptr;
}

double video_source_proxy::get_frame_rate() const
{
    video_source* t = target();
    return t ? t->get_frame_rate() : 0;
}

} // namespace orvane::media
