#pragma once
// The video encoder registered as "ppm": every frame becomes one complete
// binary PPM image ("P6\n<w> <h>\n255\n" and w x h x 3 bytes, rows packed),
// handed out as one packet. With the raw packet file ("orvane/ppm") the
// packets make a file of PPM images one after the other.

#include "media/ORVPacketQueue.h"
#include "orvane/media/video_encoder.h"

#include <cstdint>
#include <vector>

namespace orvane::media {

class ppm_encoder_impl : public video_encoder_queue::Impl {
public:
    ppm_encoder_impl() = default;
    // Reads "format" (6), "width", "height" and "line_size" (0: the frame's
    // own value); a null pointer keeps the defaults. Throws
    // boost::bad_lexical_cast for a value that is not an integer.
    explicit ppm_encoder_impl(const boost::shared_ptr<const media_settings>& settings);

    void open() override {}
    // The frame is read as three bytes per pixel whatever its pixel format.
    // Throws errors::invalid_pointer for a null frame, errors::invalid_argument
    // when the image would be read past the frame's rows.
    void send_video(const frame_ptr& frame) override;
    using video_encoder_queue::Impl::send_video;
    media_packet_ptr receive_packet() override;

private:
    // Reused from frame to frame; grows, never shrinks.
    std::vector<uint8_t> buffer_;
    packet_queue packets_;
    int format_ = 6;
    int width_ = 0;
    int height_ = 0;
    int line_size_ = 0;
};

} // namespace orvane::media
