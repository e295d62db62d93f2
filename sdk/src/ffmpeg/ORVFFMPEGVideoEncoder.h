#pragma once
// The video encoder registered as "ffmpeg": one FFmpeg encoding context set
// up from the settings map ("video-codec", "width", "height",
// "video-frame-rate", "video-pixfmt", "qmin", "qmax", "max_qdiff",
// "picture_quality", "bitrate" and "ffmpeg/video/..." options). Timed frames
// go in with their position in milliseconds; packets carry the codec's
// pts/dts in the time base 1/frame rate. A null timed block ends the input
// and drains the codec.

#include "media/ORVPacketQueue.h"
#include "ffmpeg/av_owners.h"
#include "orvane/media/video_encoder.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace orvane {
using orv_ts_t = int64_t;   // milliseconds
}

namespace orvane::media {

class ffmpeg_video_encoder : public video_encoder_queue::Impl {
public:
    // Throws video_encoder_queue::error (null settings, unknown codec),
    // errors::not_implemented for an unknown "video-pixfmt" text,
    // boost::bad_lexical_cast for a missing or bad number.
    explicit ffmpeg_video_encoder(const boost::shared_ptr<const media_settings>& settings);
    // Logs the encode calls' total time and rate.
    ~ffmpeg_video_encoder() override;

    void open() override;
    // Frames are encoded without a timestamp.
    void send_video(const frame_ptr& frame) override;
    void send_video(const timed_frame_ptr& block) override;
    media_packet_ptr receive_packet() override;
    // The AVCodecContext*, owned by the encoder.
    void* get_private_data() override { return context_.get(); }

private:
    // Encodes `frame` (null: drain) at `timestamp` ms; true when a packet came out.
    bool send_video_impl(const video_data* frame, orv_ts_t timestamp);
    int64_t frame_pts(orv_ts_t timestamp) const;

    boost::shared_ptr<AVCodecContext> context_;
    packet_queue packets_;
    const AVCodec* codec_ = nullptr;
    int picture_quality_ = 0;
    double total_encode_ns_ = 0;
    int64_t encode_calls_ = 0;
};

} // namespace orvane::media
