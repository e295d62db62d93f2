#pragma once
// The packet a writer builds field by field through media_packet_properties.
//
//     auto* impl = new common_media_packet2_impl;
//     impl->set_allocator(alloc, release);
//     impl->final_construct();
//     common_media_packet2_impl::setter(*impl).set_data(bytes, n, orv_copy_buffer);
//     media_packet_ptr packet = boost::make_shared<media_packet>(impl);

#include "orvane/media/media_packet.h"

#include <functional>

namespace orvane::media {

// Zero bytes kept after a packet's data for FFmpeg's readers, which may read
// past the end (FFmpeg's AV_INPUT_BUFFER_PADDING_SIZE, checked where FFmpeg
// is compiled in).
inline constexpr int kPacketPadding = 64;

// A packet whose fields and bytes are stored in it rather than read from
// FFmpeg: the copies made by duplicate and the packets writers build.
class stored_media_packet : public media_packet::Impl {
public:
    int64_t get_pts() const override { return pts_; }
    int64_t get_dts() const override { return dts_; }
    const uint8_t* get_data() const override { return data_.get(); }
    int get_size() const override { return size_; }
    int get_stream_index() const override { return stream_index_; }
    int get_flags() const override { return flags_; }
    int get_duration() const override { return duration_; }
    int64_t get_byte_pos() const override { return byte_pos_; }
    orv_media_type_t get_media_type() const override { return media_type_; }
    bool is_valid() const override { return valid_; }
    orv_rational_t get_time_base() const override { return time_base_; }
    orv_rational_t get_frame_rate() const override { return frame_rate_; }

protected:
    int64_t pts_ = 0;
    int64_t dts_ = 0;
    boost::shared_array<uint8_t> data_;
    int size_ = 0;
    int stream_index_ = 0;
    int flags_ = 0;
    int duration_ = 0;
    int64_t byte_pos_ = 0;
    orv_media_type_t media_type_ = orv_media_type_unknown;
    bool valid_ = true;
    orv_rational_t time_base_{0, 1};
    orv_rational_t frame_rate_{0, 1};
};

class common_media_packet2_impl : public stored_media_packet {
public:
    using allocate_function = std::function<uint8_t*(size_t)>;
    using release_function = std::function<void(uint8_t**)>;

    class setter : public media_packet_properties {
    public:
        explicit setter(common_media_packet2_impl& packet) : packet_(packet) {}
        void set_data(const boost::shared_array<uint8_t>& data, int size) override;
        void set_data(uint8_t* data, int size, orv_own_buffer_t own) override;
        void set_pts(int64_t pts) override { packet_.pts_ = pts; }
        void set_dts(int64_t dts) override { packet_.dts_ = dts; }
        void set_stream_index(int index) override { packet_.stream_index_ = index; }
        void set_flags(int flags) override { packet_.flags_ = flags; }
        void set_duration(int duration) override { packet_.duration_ = duration; }
        void set_byte_pos(int64_t pos) override { packet_.byte_pos_ = pos; }
        void set_media_type(orv_media_type_t type) override { packet_.media_type_ = type; }
        void set_time_base(orv_rational_t time_base) override { packet_.time_base_ = time_base; }
        void set_frame_rate(orv_rational_t frame_rate) override { packet_.frame_rate_ = frame_rate; }

    private:
        common_media_packet2_impl& packet_;
    };

    common_media_packet2_impl() = default;

    void set_allocator(allocate_function allocate, release_function release);
    // Called by the owner once the packet is set up: zero times and position,
    // unknown media type, time base 0/1.
    void final_construct();

private:
    allocate_function allocate_;
    release_function release_;
};

} // namespace orvane::media
