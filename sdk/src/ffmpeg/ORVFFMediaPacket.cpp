/*
 * Presents a shared FFmpeg AVPacket as an SDK media_packet. ff_media_packet keeps the shared
 * pointer for av_packet(), and gives a second copy of it to a private impl that answers each
 * accessor from the AVPacket's fields. The media type, time base and frame rate are not in the
 * AVPacket, so they are stored beside it; the shorter constructors fill 0/1 for missing rationals
 * and unknown for the type. The static_assert keeps the SDK's packet padding equal to FFmpeg's
 * input padding.
 */
#include "ffmpeg/ORVFFMediaPacket.h"

#include "ffmpeg/ORVFFUtils.h"
#include "media/ORVCommonPacket.h"

extern "C" {
#include <libavcodec/defs.h>
}

namespace orvane::media {

static_assert(kPacketPadding == AV_INPUT_BUFFER_PADDING_SIZE, "the packets' padding is FFmpeg's");

namespace {

// Reads every field from the AVPacket on each call.
class ff_media_packet_impl : public media_packet::Impl {
public:
    ff_media_packet_impl(boost::shared_ptr<AVPacket> packet, orv_media_type_t type, orv_rational_t time_base,
                         orv_rational_t frame_rate)
        : packet_(std::move(packet)), media_type_(type), time_base_(time_base), frame_rate_(frame_rate)
    {
    }

    int64_t get_pts() const override { return packet_->pts; }
    int64_t get_dts() const override { return packet_->dts; }
    const uint8_t* get_data() const override { return packet_->data; }
    int get_size() const override { return packet_->size; }
    int get_stream_index() const override { return packet_->stream_index; }
    int get_flags() const override { return packet_->flags; }
    // AVPacket stores duration as int64_t; it is narrowed to int here.
    int get_duration() const override { return static_cast<int>(packet_->duration); }
    int64_t get_byte_pos() const override { return packet_->pos; }
    orv_media_type_t get_media_type() const override { return media_type_; }
    // valid_ is set only by its initialiser, so each packet reports valid.
    bool is_valid() const override { return valid_; }
    orv_rational_t get_time_base() const override { return time_base_; }
    orv_rational_t get_frame_rate() const override { return frame_rate_; }

private:
    boost::shared_ptr<AVPacket> packet_;
    bool valid_ = true;
    orv_media_type_t media_type_;
    orv_rational_t time_base_;
    orv_rational_t frame_rate_;
};

// A zero with denominator 1, so a missing rate or time base never has a zero denominator.
constexpr orv_rational_t zeroRational{0, 1};

} // namespace

ff_media_packet::ff_media_packet(boost::shared_ptr<AVPacket> packet)
    : ff_media_packet(std::move(packet), orv_media_type_unknown, zeroRational, zeroRational)
{
}

ff_media_packet::ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type)
    : ff_media_packet(std::move(packet), type, zeroRational, zeroRational)
{
}

ff_media_packet::ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type,
                                 orv_rational_t time_base)
    : ff_media_packet(std::move(packet), type, time_base, zeroRational)
{
}

// The base is initialised first, so the impl receives a copy of packet before packet_ takes the
// moved original.
ff_media_packet::ff_media_packet(boost::shared_ptr<AVPacket> packet, orv_media_type_t type,
                                 orv_rational_t time_base, orv_rational_t frame_rate)
    : media_packet(new ff_media_packet_impl(packet, type, time_base, frame_rate)), packet_(std::move(packet))
{
}

} // namespace orvane::media
