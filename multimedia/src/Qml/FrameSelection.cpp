// Multimedia::Qml::advanceFrame
#include "Multimedia/Qml/FrameSelection.h"

#include <cmath>

namespace Multimedia::Qml {

bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock)
{
    if (!frame) {
        frame = stream.read_video();
        return true;
    }
    if (frame->position + frame->duration > clock)
        return false;
    // Whole frames from the stream's position up to the one the clock is in.
    const double step = frame->duration;
    const double behind = clock - stream.get_current_pos();
    if (step > 0 && behind >= step)
        stream.skip(std::floor(behind / step) * step);
    orvane::media::video_data_timed_ptr next;
    if (!stream.try_read_video(next))
        return false;
    frame = std::move(next);
    return true;
}

} // namespace Multimedia::Qml
