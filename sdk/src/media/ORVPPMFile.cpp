/*
 * The PPM encoder. Settings may override the frame's width, height and row stride, and each frame
 * is copied row by row behind a text header into a reused buffer. That buffer is then copied into
 * a new packet, which is queued for receive_packet. The file-level registrar adds the encoder to
 * the video encoder factory under "ppm".
 */
#include "media/ORVPPMFile.h"

#include "media/ORVCommonPacket2.h"
#include "media/ORVEncoderFactory.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/settings_keys.h"
#include "orvane/media/video_data.h"

#include <cstring>
#include <string>

namespace orvane::media {

namespace {
register_encoder<ppm_encoder_impl, video_encoder_factory> ppmRegistrar("ppm");

using ppm_packet = common_media_packet2_t<Allocator::DefaultByteAllocator>;
} // namespace

ppm_encoder_impl::ppm_encoder_impl(const boost::shared_ptr<const media_settings>& settings)
{
    if (!settings)
        return;
    format_ = settings->get_param_or<int>("format", format_);
    width_ = settings->get_param_or<int>(keys::kWidth, width_);
    height_ = settings->get_param_or<int>(keys::kHeight, height_);
    line_size_ = settings->get_param_or<int>("line_size", line_size_);
}

void ppm_encoder_impl::send_video(const frame_ptr& frame)
{
    if (!frame)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // A zero setting falls back to the frame's value; width 0 on a 640-pixel frame encodes 640.
    const int w = width_ ? width_ : frame->get_width();
    const int h = height_ ? height_ : frame->get_height();
    const int s = line_size_ ? line_size_ : frame->get_line_size(0);
    // Rows of w x 3 bytes, s apart, must lie inside the frame's rows: a
    // larger size setting or a frame of fewer bytes per pixel would be read
    // past its end.
    const int frameLineSize = frame->get_line_size(0);
    // A 640-wide frame with line size 1920 accepts w up to 640 and s up to 1920.
    if (w < 0 || h < 0 || s < 0 || w > frame->get_width() || h > frame->get_height() || w * 3 > frameLineSize ||
        s > frameLineSize)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());
    const uint8_t* pixels = frame->get_data();

    // For 640x480 the header "P6\n640 480\n255\n" is 15 bytes; adding 921600 pixel bytes gives
    // size 921615.
    const std::string header = "P" + std::to_string(format_) + "\n" + std::to_string(w) + " " +
                               std::to_string(h) + "\n255\n";
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    const size_t size = header.size() + rowBytes * static_cast<size_t>(h);
    // Output rows are packed at w x 3 bytes even when the source stride s is wider.
    if (buffer_.size() < size)
        buffer_.resize(size);
    std::memcpy(buffer_.data(), header.data(), header.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(buffer_.data() + header.size() + y * rowBytes, pixels + static_cast<size_t>(y) * s, rowBytes);

    auto packet = boost::make_shared<ppm_packet>();
    // orv_copy_buffer gives the packet its own bytes, since buffer_ is overwritten by the next
    // frame.
    packet->properties().set_data(buffer_.data(), static_cast<int>(size), orv_copy_buffer);
    packet->properties().set_media_type(orv_media_type_video);
    packets_.push(packet);
}

media_packet_ptr ppm_encoder_impl::receive_packet() { return packets_.pop(); }

} // namespace orvane::media
