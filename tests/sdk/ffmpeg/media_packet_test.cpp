/*
 * Exercises the packet types: an FFmpeg-backed packet built from an AVPacket plus media type, time
 * base and frame rate, and a packet whose fields are written through a setter on a separately held
 * implementation object. Duplication is checked for a deep copy of the bytes, zeroed FFmpeg input
 * padding and every timing field, and the copy must outlive the source. The fixture wraps an
 * implementation in a media_packet and can install counting allocate and release callbacks.
 * Through those counts, tests see when the packet copies, adopts or frees a buffer.
 */
#include "media/ORVCommonPacket.h"
#include "ffmpeg/ORVFFMediaPacket.h"
#include "orvane/errors.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace media = orvane::media;
using orvane::orv_rational_t;

namespace {

boost::shared_ptr<AVPacket> makePacket(int size)
{
    // The custom deleter gives the packet back to FFmpeg's packet freeing when the last shared
    // owner goes.
    boost::shared_ptr<AVPacket> packet(av_packet_alloc(), media::ffmpeg::packet_free());
    if (size > 0) {
        EXPECT_EQ(av_new_packet(packet.get(), size), 0);
        // Bytes run 1..size, so none is zero and a copy left zero-filled would not match.
        std::iota(packet->data, packet->data + size, uint8_t{1});
    }
    packet->pts = 3000;
    packet->dts = 2000;
    packet->flags = AV_PKT_FLAG_KEY;
    packet->stream_index = 1;
    packet->duration = 1024;
    packet->pos = 77;
    return packet;
}

} // namespace

TEST(MediaPacket, DuplicateCopiesBytesAndFields)
{
    auto source = boost::make_shared<media::ff_media_packet>(makePacket(100), media::orv_media_type_audio,
                                                             orv_rational_t{1, 44100}, orv_rational_t{25, 1});
    std::vector<uint8_t> bytes(source->get_data(), source->get_data() + 100);
    media::media_packet_ptr copy = source->duplicate();
    // Dropping the source before any check proves the copy reads no memory the source owned.
    source.reset();

    ASSERT_EQ(copy->get_size(), 100);
    EXPECT_EQ(std::vector<uint8_t>(copy->get_data(), copy->get_data() + 100), bytes);
    // FFmpeg's bitstream readers may read this far past the data.
    for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i)
        ASSERT_EQ(copy->get_data()[100 + i], 0) << i;
    EXPECT_EQ(copy->get_pts(), 3000);
    EXPECT_EQ(copy->get_dts(), 2000);
    EXPECT_EQ(copy->get_flags(), AV_PKT_FLAG_KEY);
    EXPECT_EQ(copy->get_stream_index(), 1);
    EXPECT_EQ(copy->get_duration(), 1024);
    EXPECT_EQ(copy->get_byte_pos(), 77);
    EXPECT_EQ(copy->get_media_type(), media::orv_media_type_audio);
    EXPECT_TRUE(copy->is_valid());
    EXPECT_EQ(copy->get_time_base(), (orv_rational_t{1, 44100}));
    EXPECT_EQ(copy->get_frame_rate(), (orv_rational_t{25, 1}));
}

TEST(MediaPacket, EmptyAndNullSources)
{
    // With only the AVPacket given, media type falls back to unknown and both rationals to 0/1.
    media::ff_media_packet empty(makePacket(0));
    EXPECT_EQ(empty.get_media_type(), media::orv_media_type_unknown);
    EXPECT_EQ(empty.get_time_base(), (orv_rational_t{0, 1}));
    EXPECT_EQ(empty.get_frame_rate(), (orv_rational_t{0, 1}));
    // A packet with no payload duplicates to one with a null data pointer, not an empty
    // allocation.
    EXPECT_EQ(empty.duplicate()->get_data(), nullptr);
    EXPECT_THROW(media::common_media_packet(media::media_packet_ptr{}), orvane::errors::invalid_pointer);
}

class WrittenPacket : public testing::Test {
protected:
    WrittenPacket()
    {
        // The raw pointer is kept after the packet wraps it, so tests can still reach the setter
        // and the allocator.
        impl_ = new media::common_media_packet2_impl;
        packet_ = boost::make_shared<media::media_packet>(impl_);
    }
    void withAllocator()
    {
        // The release callback nulls the caller's pointer after deleting it; both callbacks count
        // calls for the checks below.
        impl_->set_allocator([this](size_t size) { ++allocations_; return new uint8_t[size]; },
                             [this](uint8_t** buffer) { ++releases_; delete[] *buffer; *buffer = nullptr; });
    }

    media::common_media_packet2_impl* impl_;
    media::media_packet_ptr packet_;
    int allocations_ = 0;
    int releases_ = 0;
};

TEST_F(WrittenPacket, CopyNeedsAnAllocator)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    media::common_media_packet2_impl::setter setter(*impl_);
    setter.set_data(bytes, 4, orvane::orv_use_buffer);
    // Copy mode with no allocator throws and leaves the packet on the borrowed bytes.
    EXPECT_THROW(setter.set_data(bytes, 4, orvane::orv_copy_buffer), orvane::errors::invalid_operation);
    EXPECT_EQ(packet_->get_data(), bytes);

    withAllocator();
    setter.set_data(bytes, 4, orvane::orv_copy_buffer);
    EXPECT_NE(packet_->get_data(), bytes);
    EXPECT_EQ(0, std::memcmp(packet_->get_data(), bytes, 4));
    EXPECT_EQ(allocations_, 1);
    // A mode value outside the named ones must still leave the packet off the caller's array; only
    // one release is counted once the packet goes.
    setter.set_data(bytes, 4, static_cast<orvane::orv_own_buffer_t>(7));
    EXPECT_NE(packet_->get_data(), bytes);
    packet_.reset();
    EXPECT_EQ(releases_, 1);
    // No mode wrote into the caller's array.
    EXPECT_EQ(bytes[3], 4);
}

TEST_F(WrittenPacket, TakenBufferIsReleasedOnReplace)
{
    withAllocator();
    media::common_media_packet2_impl::setter setter(*impl_);
    // A taken buffer goes back through the release callback, though the allocate callback never
    // made it.
    setter.set_data(new uint8_t[8], 8, orvane::orv_take_buffer);
    EXPECT_EQ(releases_, 0);
    // A null source of size zero clears the data without allocating.
    setter.set_data(nullptr, 0, orvane::orv_copy_buffer);
    EXPECT_EQ(releases_, 1);
    EXPECT_EQ(packet_->get_data(), nullptr);
    EXPECT_EQ(allocations_, 0);
}

TEST_F(WrittenPacket, FinalConstructResetsTiming)
{
    media::common_media_packet2_impl::setter setter(*impl_);
    setter.set_pts(5);
    setter.set_dts(4);
    setter.set_media_type(media::orv_media_type_video);
    setter.set_time_base({1, 25});
    setter.set_flags(1);
    // final_construct clears pts, dts, media type and time base, while flags survive and the
    // packet stays valid.
    impl_->final_construct();
    EXPECT_EQ(packet_->get_pts(), 0);
    EXPECT_EQ(packet_->get_dts(), 0);
    EXPECT_EQ(packet_->get_media_type(), media::orv_media_type_unknown);
    EXPECT_EQ(packet_->get_time_base(), (orv_rational_t{0, 1}));
    EXPECT_EQ(packet_->get_flags(), 1);
    EXPECT_TRUE(packet_->is_valid());
}
