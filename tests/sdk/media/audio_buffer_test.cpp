/*
 * Tests audio_buffer, a first-in first-out store of samples that takes blocks of one layout and
 * gives back blocks of any length. Each test feeds it blocks from countingBlock, whose S16 values
 * count up, so values() can show which samples a pop_front returned after blocks were split and
 * joined. The tests cover creating the buffer, the layout check on push_back, and planar blocks,
 * where each channel's plane must stay in order across blocks. They also cover rejecting a block
 * that is not whole samples. The last test checks that create_resample_convert passes identical
 * formats through unchanged.
 */
#include "orvane/media/audio_buffer.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace media = orvane::media;
using media::audio_buffer;
using media::audio_data_common;
using media::audio_format;

namespace {

// `samples` interleaved S16 frames (or planes) counting up from `first`.
boost::shared_ptr<audio_data_common> countingBlock(const media::audio_format_ptr& format, int samples, int16_t first)
{
    // Values per channel times channels. For a planar format the same count fills one plane per
    // channel, each plane counting on from the one before: 100 stereo samples from 0 give left
    // 0..99 and right 100..199.
    const size_t values = size_t(samples) * format->get_channels_count();
    // take_buffer below hands this buffer to the block, so it comes from the block class's own
    // allocator.
    uint8_t* buffer = audio_data_common::alloc_buffer(values * 2);
    std::vector<int16_t> counting(values);
    std::iota(counting.begin(), counting.end(), first);
    std::memcpy(buffer, counting.data(), values * 2);
    return boost::make_shared<audio_data_common>(format, buffer, values * 2, audio_data_common::take_buffer);
}

std::vector<int16_t> values(const media::audio_data_ptr& block)
{
    // Reads raw bytes as S16 whatever the layout; for a planar block the result is the planes one
    // after another.
    std::vector<int16_t> out(block->get_raw_size() / 2);
    std::memcpy(out.data(), block->get_raw_data(), out.size() * 2);
    return out;
}

} // namespace

TEST(AudioBuffer, OnlyTypeZeroIsMade)
{
    auto s16 = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    EXPECT_TRUE(audio_buffer::create(audio_buffer::same_format, s16));
    // A type other than same_format yields a null pointer rather than an exception; a null format
    // throws.
    EXPECT_FALSE(audio_buffer::create(static_cast<audio_buffer::AudioBufferType>(1), s16));
    EXPECT_THROW(audio_buffer::create(audio_buffer::same_format, nullptr), orvane::errors::invalid_pointer);
}

TEST(AudioBuffer, InterleavedKeepsOrderAcrossBlocks)
{
    auto s16 = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    auto buffer = audio_buffer::create(audio_buffer::same_format, s16);
    // The first block holds values 0..599 (300 stereo frames × 2); the second holds 600..1199.
    buffer->push_back(countingBlock(s16, 300, 0).get());
    buffer->push_back(countingBlock(s16, 300, 600).get());
    ASSERT_EQ(buffer->get_samples_count(), 600);

    // 250 frames take values 0..499. The second pop asks for 1000 but gets only the 350 frames
    // held, values 500 through 1199.
    auto first = buffer->pop_front(250);
    EXPECT_EQ(first->get_samples_count(), 250);
    auto rest = buffer->pop_front(1000);
    EXPECT_EQ(rest->get_samples_count(), 350);
    EXPECT_EQ(values(rest).front(), 500);
    EXPECT_EQ(values(rest).back(), 1199);
    EXPECT_EQ(rest->get_sample_format(), media::orv_sample_fmt_s16);

    // An emptied buffer still returns a block, with zero samples, never null.
    auto empty = buffer->pop_front(10);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->get_samples_count(), 0);
}

TEST(AudioBuffer, InterleavedRefusesAnotherLayout)
{
    auto stereo = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    auto buffer = audio_buffer::create(audio_buffer::same_format, stereo);
    auto mono = countingBlock(audio_format::create(44100, media::orv_sample_fmt_s16, 1), 10, 0);
    try {
        // A mono block in a stereo buffer throws invalid_format and adds nothing, as the next
        // check shows.
        buffer->push_back(mono.get());
        FAIL() << "no exception";
    } catch (const audio_buffer::invalid_format& e) {
        EXPECT_STREQ(e.what(), "Invalid audio format");
    }
    EXPECT_EQ(buffer->get_samples_count(), 0);
    // The sample rate is not compared.
    buffer->push_back(countingBlock(audio_format::create(48000, media::orv_sample_fmt_s16, 2), 10, 0).get());
    EXPECT_EQ(buffer->get_samples_count(), 10);
}

TEST(AudioBuffer, PlanarKeepsEachChannelInOrder)
{
    auto s16p = audio_format::create(44100, media::orv_sample_fmt_s16p, 2);
    auto buffer = audio_buffer::create(audio_buffer::same_format, s16p);
    // Planes: left 0..99, right 100..199; then left 1000..1049, right 1050..1099.
    buffer->push_back(countingBlock(s16p, 100, 0).get());
    // A null block is accepted and adds no samples.
    buffer->push_back(nullptr);
    buffer->push_back(countingBlock(s16p, 50, 1000).get());
    ASSERT_EQ(buffer->get_samples_count(), 150);

    // Left takes 100 samples from block one and 20 from block two (0..99, then 1000..1019). Right
    // starts at index 120 with 100..199, then continues at index 220 with 1050.
    auto block = buffer->pop_front(120);
    ASSERT_EQ(block->get_samples_count(), 120);
    const auto v = values(block);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[99], 99);
    EXPECT_EQ(v[100], 1000);     // left continues into the second block
    EXPECT_EQ(v[120], 100);      // right plane starts at 120 samples
    EXPECT_EQ(v[220], 1050);

    // -1 asks for everything left: 150 - 120 = 30 samples.
    auto rest = buffer->pop_front(-1);
    EXPECT_EQ(rest->get_samples_count(), 30);
    EXPECT_EQ(buffer->pop_front(5)->get_samples_count(), 0);
}

TEST(AudioBuffer, PlanarRefusesAPartialSample)
{
    auto s16p = audio_format::create(44100, media::orv_sample_fmt_s16p, 2);
    auto buffer = audio_buffer::create(audio_buffer::same_format, s16p);
    // 402 bytes is not a multiple of the 4-byte S16 stereo sample (100.5 samples), so push_back
    // throws and stores nothing.
    std::vector<uint8_t> odd(402);
    audio_data_common block(s16p, odd.data(), odd.size(), audio_data_common::use_buffer);
    EXPECT_THROW(buffer->push_back(&block), orvane::errors::unexpected);
    EXPECT_EQ(buffer->get_samples_count(), 0);

    // push_back_raw with 400 bytes is accepted as 100 whole samples.
    buffer->push_back_raw(odd.data(), 400);
    EXPECT_EQ(buffer->get_samples_count(), 100);
}

TEST(AudioConvert, SameFormatsPassThroughWithoutResampler)
{
    auto s16 = audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    // With identical input and output formats the factory gives a converter that is not an
    // ff_swresample, and its output equals its input.
    auto convert = media::audio_convert_utils::create_resample_convert(s16, s16->duplicate());
    EXPECT_EQ(dynamic_cast<media::ff_swresample*>(convert.get()), nullptr);
    // Starting at -64 makes the 128 values run from -64 to 63, across zero.
    auto in = countingBlock(s16, 64, -64);
    auto out = convert->convert(in.get());
    EXPECT_EQ(values(out), values(in));
}
