// Multimedia::Qml::advanceFrame
#include "Multimedia/Qml/FrameSelection.h"

namespace Multimedia::Qml {

bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock)
{
    if (frame) {
        if (frame->position + frame->duration > clock)
            return false;
        const double lag = clock - frame->position;
        if (lag > 2 * frame->duration)
            stream.skip(lag);
    }
    frame = stream.read_video();
    return true;
}

} // namespace Multimedia::Qml
