#pragma once
// One unit of compressed data with its timing, as the demultiplexer reads
// it, the encoders produce it and the muxers and decoders take it.

#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace orvane::media {

class media_packet;
using media_packet_ptr = boost::shared_ptr<media_packet>;

class media_packet : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual int64_t get_pts() const = 0;
        virtual int64_t get_dts() const = 0;
        virtual const uint8_t* get_data() const = 0;   // may be null
        virtual int get_size() const = 0;
        virtual int get_stream_index() const = 0;
        virtual int get_flags() const = 0;             // FFmpeg packet flags
        virtual int get_duration() const = 0;          // time-base units
        virtual int64_t get_byte_pos() const = 0;      // -1 when unknown
        virtual orv_media_type_t get_media_type() const = 0;
        virtual bool is_valid() const = 0;
        // An independent copy (a common_media_packet).
        virtual media_packet_ptr duplicate() const;
        virtual orv_rational_t get_time_base() const = 0;
        virtual orv_rational_t get_frame_rate() const = 0;
    };

    // Takes ownership of `impl`.
    explicit media_packet(Impl* impl) : impl_(impl) {}
    virtual ~media_packet();
    media_packet(const media_packet&) = delete;
    media_packet& operator=(const media_packet&) = delete;

    int64_t get_pts() const { return impl_->get_pts(); }
    int64_t get_dts() const { return impl_->get_dts(); }
    const uint8_t* get_data() const { return impl_->get_data(); }
    int get_size() const { return impl_->get_size(); }
    int get_stream_index() const { return impl_->get_stream_index(); }
    int get_flags() const { return impl_->get_flags(); }
    int get_duration() const { return impl_->get_duration(); }
    int64_t get_byte_pos() const { return impl_->get_byte_pos(); }
    orv_media_type_t get_media_type() const { return impl_->get_media_type(); }
    bool is_valid() const { return impl_->is_valid(); }
    orv_rational_t get_time_base() const { return impl_->get_time_base(); }
    orv_rational_t get_frame_rate() const { return impl_->get_frame_rate(); }
    media_packet_ptr duplicate() const { return impl_->duplicate(); }
    media_packet_ptr clone() const { return duplicate(); }

private:
    Impl* impl_;
};

// A packet holding its own copy of another packet's bytes and fields, with
// AV_INPUT_BUFFER_PADDING_SIZE zero bytes after the data for FFmpeg's
// readers. Throws errors::invalid_pointer for a null source.
class common_media_packet : public media_packet {
public:
    explicit common_media_packet(const media_packet_ptr& source);
    explicit common_media_packet(const media_packet::Impl* source);
};

// The setters through which a writer fills a packet it builds.
class media_packet_properties : private interface_base {
public:
    virtual void set_data(const boost::shared_array<uint8_t>& data, int size) = 0;
    // orv_use_buffer: the packet never frees `data`; orv_take_buffer: freed
    // with the packet's release function; orv_copy_buffer: copied into a
    // buffer of its allocation function (errors::invalid_operation without
    // one). Any other value changes nothing.
    virtual void set_data(uint8_t* data, int size, orv_own_buffer_t own) = 0;
    virtual void set_pts(int64_t pts) = 0;
    virtual void set_dts(int64_t dts) = 0;
    virtual void set_stream_index(int index) = 0;
    virtual void set_flags(int flags) = 0;
    virtual void set_duration(int duration) = 0;
    virtual void set_byte_pos(int64_t pos) = 0;
    virtual void set_media_type(orv_media_type_t type) = 0;
    virtual void set_time_base(orv_rational_t time_base) = 0;
    virtual void set_frame_rate(orv_rational_t frame_rate) = 0;
    virtual ~media_packet_properties() = default;
};

} // namespace orvane::media
