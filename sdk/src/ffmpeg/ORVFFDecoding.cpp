/*
 * Feeds packets to an FFmpeg decoding context and holds the frames it completes in a queue until
 * pop takes them. push lends the packet's bytes to one reused AVPacket, sends them and drains the
 * codec with receiveAll; flush empties both the queue and the codec's buffers.
 */
#include "ffmpeg/ORVFFDecoding.h"

#include "ffmpeg/ORVFFUtils.h"
#include "orvane/errors.h"

namespace orvane::media {

frame_decoding::frame_decoding(AVCodecContext& context) : context_(context), packet_(ffmpeg::alloc_packet()) {}

int frame_decoding::push(const media_packet& packet)
{
    if (packet.get_size() <= 0 || !packet.get_data())
        return 0;
    // Resets the reused packet so no field or side data from an earlier push carries over.
    av_packet_unref(packet_.get());
    // Not reference counted: FFmpeg copies the bytes it keeps.
    packet_->data = const_cast<uint8_t*>(packet.get_data());
    packet_->size = packet.get_size();
    packet_->flags = packet.get_flags();
    packet_->pts = packet.get_pts();
    packet_->dts = packet.get_dts();
    packet_->duration = packet.get_duration();
    int rc = avcodec_send_packet(&context_, packet_.get());
    if (rc == AVERROR(EAGAIN)) {
        // The codec holds frames nobody took yet: take them and retry once.
        if (const int received = receiveAll(); received < 0)
            rc = received;
        else
            rc = avcodec_send_packet(&context_, packet_.get());
    }
    // Cleared so the reused packet never points at the caller's bytes once push returns.
    packet_->data = nullptr;
    packet_->size = 0;
    if (rc < 0)
        return rc;
    return receiveAll();
}

int frame_decoding::receiveAll()
{
    for (;;) {
        AVFramePtr frame = orv_create_decoded_frame();
        const int rc = avcodec_receive_frame(&context_, frame.get());
        // EAGAIN means the codec needs more input and EOF that it is fully drained; both end the
        // loop without an error.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return 0;
        if (rc < 0)
            return rc;
        frames_.push_back(std::move(frame));
    }
}

AVFramePtr frame_decoding::pop()
{
    if (frames_.empty())
        return nullptr;
    AVFramePtr frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void frame_decoding::flush()
{
    frames_.clear();
    avcodec_flush_buffers(&context_);
}

} // namespace orvane::media
