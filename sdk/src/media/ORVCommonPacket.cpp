/*
 * Implements packet duplication as a full copy of fields and bytes into malloc'd memory with
 * zeroed padding. A second packet type can take its bytes in three ways: copied through an
 * injected allocator, taken over and freed through an injected release function, or borrowed with
 * no release at all.
 */
#include "media/ORVCommonPacket.h"

#include "orvane/errors.h"

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <cstring>

namespace orvane::media {

namespace {

// Every field of `source` (a media_packet or its implementation), with a
// copy of its bytes padded for FFmpeg's readers.
class common_media_packet_impl : public stored_media_packet {
public:
    // Works for both a media_packet and its Impl, since both offer the same getters.
    template <typename Source>
    explicit common_media_packet_impl(const Source* source)
    {
        if (!source)
            BOOST_THROW_EXCEPTION(errors::invalid_pointer());
        const uint8_t* data = source->get_data();
        const int size = source->get_size();
        if (data && size > 0) {
            // The extra kPacketPadding bytes are zeroed, and the block is freed with free when the
            // last shared owner goes.
            auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + kPacketPadding));
            if (!copy)
                BOOST_THROW_EXCEPTION(errors::bad_alloc());
            data_.reset(copy, [](uint8_t* bytes) { std::free(bytes); });
            std::memcpy(copy, data, static_cast<size_t>(size));
            std::memset(copy + size, 0, kPacketPadding);
        }
        // The size is copied even when no bytes are, so a packet with null data can still report a
        // positive size.
        size_ = size;
        pts_ = source->get_pts();
        dts_ = source->get_dts();
        stream_index_ = source->get_stream_index();
        flags_ = source->get_flags();
        duration_ = source->get_duration();
        byte_pos_ = source->get_byte_pos();
        media_type_ = source->get_media_type();
        valid_ = source->is_valid();
        time_base_ = source->get_time_base();
        frame_rate_ = source->get_frame_rate();
    }
};

} // namespace

media_packet::~media_packet() { delete impl_; }

media_packet_ptr media_packet::Impl::duplicate() const
{
    // Duplication is a full copy built from this implementation's getters.
    return boost::make_shared<common_media_packet>(this);
}

common_media_packet::common_media_packet(const media_packet_ptr& source)
    : media_packet(new common_media_packet_impl(source.get()))
{
}

common_media_packet::common_media_packet(const media_packet::Impl* source)
    : media_packet(new common_media_packet_impl(source))
{
}

void common_media_packet2_impl::set_allocator(allocate_function allocate, release_function release)
{
    allocate_ = std::move(allocate);
    release_ = std::move(release);
}

void common_media_packet2_impl::final_construct()
{
    // Resets timing, stream and type fields. Data, size, flags and validity are not touched.
    pts_ = 0;
    dts_ = 0;
    stream_index_ = 0;
    duration_ = 0;
    byte_pos_ = 0;
    media_type_ = orv_media_type_unknown;
    time_base_ = orv_rational_t{0, 1};
}

void common_media_packet2_impl::setter::set_data(const boost::shared_array<uint8_t>& data, int size)
{
    packet_.data_ = data;
    packet_.size_ = size;
}

void common_media_packet2_impl::setter::set_data(uint8_t* data, int size, orv_own_buffer_t own)
{
    // The release function is captured when the data is set, so a later set_allocator does not
    // change how this buffer is freed.
    const release_function release = packet_.release_;
    const auto releaseWith = [release](uint8_t* buffer) {
        // The release function receives the address of the buffer pointer, not the pointer itself.
        if (release)
            release(&buffer);
    };
    switch (own) {
    case orv_copy_buffer: {
        if (!packet_.allocate_)
            BOOST_THROW_EXCEPTION(errors::invalid_operation());
        uint8_t* copy = nullptr;
        // A size of zero or less stores a null buffer with that size, without calling the
        // allocator.
        if (size > 0) {
            copy = packet_.allocate_(static_cast<size_t>(size));
            if (!copy)
                BOOST_THROW_EXCEPTION(errors::bad_alloc());
            std::memcpy(copy, data, static_cast<size_t>(size));
        }
        set_data(boost::shared_array<uint8_t>(copy, releaseWith), size);
        break;
    }
    case orv_take_buffer:
        set_data(boost::shared_array<uint8_t>(data, releaseWith), size);
        break;
    case orv_use_buffer:
        // The buffer is borrowed: nothing frees it, so the caller's memory must outlive every copy
        // of the packet.
        set_data(boost::shared_array<uint8_t>(data, [](uint8_t*) {}), size);
        break;
    // Any other mode leaves the packet's data and size as they were.
    default:
        break;
    }
}

} // namespace orvane::media
