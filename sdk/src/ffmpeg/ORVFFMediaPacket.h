#pragma once
// A packet over an FFmpeg AVPacket shared with its maker (the demultiplexer
// or an encoder), whose deleter frees it.

#include "ffmpeg/av_owners.h"
#include "orvane/media/media_packet.h"

namespace orvane::media {

class ff_media_packet : public media_packet {
public:
    // Unknown media type, time base and frame rate 0/1 unless given.
    explicit ff_media_packet(boost::shared_ptr<AVPacket> packet);
    ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type);
    ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type, orv_rational_t time_base);
    ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type, orv_rational_t time_base,
                    orv_rational_t frame_rate);

    // The packet itself, for FFmpeg calls that take a reference to its data.
    const AVPacket* av_packet() const { return packet_.get(); }

private:
    boost::shared_ptr<AVPacket> packet_;
};

} // namespace orvane::media
