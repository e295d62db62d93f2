// alloc_frame and alloc_packet.
#include "ffmpeg/av_owners.h"

#include "orvane/errors.h"

#include <boost/throw_exception.hpp>

namespace orvane::media::ffmpeg {

// The frame is owned from the moment it exists; a null from av_frame_alloc becomes
// errors::bad_alloc.
frame_ptr alloc_frame()
{
    frame_ptr frame(av_frame_alloc());
    if (!frame)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    return frame;
}

// Works the same way for packets, with av_packet_alloc.
packet_ptr alloc_packet()
{
    packet_ptr packet(av_packet_alloc());
    if (!packet)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    return packet;
}

} // namespace orvane::media::ffmpeg
