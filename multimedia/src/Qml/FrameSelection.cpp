// Multimedia::Qml::advanceFrame
#include "Multimedia/Qml/FrameSelection.h"

#include <cmath>

namespace Multimedia::Qml {

namespace {
bool isOver(const orvane::media::video_data_timed& frame, double clock)
{
    return frame.position + frame.duration <= clock;
}
} // namespace

bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock)
{
    if (!frame) {
        frame = stream.read_video();
        return true;
    }
    if (!isOver(*frame, clock))
        return false;
    // A producer without a frame is left alone: a skip now would only throw
    // away the frame it is making.
    orvane::media::video_data_timed_ptr next;
    if (!stream.try_read_video(next))
        return false;
    if (next && isOver(*next, clock)) {
        // Late: whole frames from the stream's position up to the one the
        // clock is in; the late frame shows while that one is being made.
        const double step = next->duration;
        const double frames = step > 0 ? std::floor((clock - stream.get_current_pos()) / step) : 0;
        if (frames >= 1)
            stream.skip(frames * step);
        orvane::media::video_data_timed_ptr current;
        if (stream.try_read_video(current) && current)
            next = std::move(current);
    }
    frame = std::move(next);
    return true;
}

} // namespace Multimedia::Qml
