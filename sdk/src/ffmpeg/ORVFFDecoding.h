#pragma once
// FFmpeg 5.1 decodes by send and receive: one packet in may complete no
// frame, one or several. The decoders hand out at most one picture per
// packet, so completed frames wait here in arrival order.

#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/media_packet.h"

#include <deque>

namespace orvane::media {

class frame_decoding {
public:
    explicit frame_decoding(AVCodecContext& context);

    // Sends the packet's bytes and queues every frame they complete. Returns
    // FFmpeg's failure code, 0 when none; frames completed before a failure
    // stay queued. A packet without bytes sends nothing (an empty packet
    // would end the stream for FFmpeg).
    int push(const media_packet& packet);
    // The oldest completed frame; empty when none waits.
    AVFramePtr pop();
    // Drops the queued frames and what the codec still holds.
    void flush();

private:
    int receiveAll();

    AVCodecContext& context_;
    ffmpeg::packet_ptr packet_;
    std::deque<AVFramePtr> frames_;
};

} // namespace orvane::media
