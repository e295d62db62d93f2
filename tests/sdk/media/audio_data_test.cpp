/*
 * Tests audio_data blocks: create_silence sizes and fill for several sample formats, and how
 * audio_data_common counts whole samples. It also covers who frees the buffer under each buffer
 * mode, get_data_at addressing, resize on the implementation class, and create_sin. The silence
 * cases run as a parameterised suite, with PrintTo giving each case a readable description.
 */
#include "media/ORVAudioDataCommon.h"
#include "orvane/media/audio_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace media = orvane::media;
using media::audio_data;
using media::audio_data_common;
using media::audio_format;

// samples and bytes are the expected counts, and value is the byte every position of the block
// must hold.
struct silence_case {
    media::orv_sample_format_t format;
    int channels;
    int rate;
    double milliseconds;
    int samples;
    int bytes;
    uint8_t value;
};

// gtest calls this overload to print a failing parameter instead of raw bytes.
void PrintTo(const silence_case& c, std::ostream* os)
{
    *os << media::audio_sample_format(c.format) << " x" << c.channels << " at " << c.rate << " Hz, " << c.milliseconds << " ms";
}

class Silence : public testing::TestWithParam<silence_case> {};

TEST_P(Silence, HasTheFormatsZero)
{
    const auto c = GetParam();
    auto block = audio_data::create_silence(audio_format::create(c.rate, c.format, c.channels), c.milliseconds);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->get_samples_count(), c.samples);
    EXPECT_EQ(block->get_raw_size(), c.bytes);
    EXPECT_EQ(block->get_sample_format(), c.format);
    const uint8_t* data = block->get_raw_data();
    EXPECT_TRUE(std::all_of(data, data + c.bytes, [&](uint8_t b) { return b == c.value; }));
}

// 1000 ms at 44100 Hz gives 44100 samples × 4 bytes = 176400. 500 ms at 8000 Hz gives 4000
// samples, doubled by the second u8p plane to 8000 bytes. 10.5 ms at 48000 Hz gives 504 samples ×
// 2 channels × 4 bytes = 4032. 0.01 ms at 44100 Hz is 0.441 samples, so no whole sample. u8
// silence is 0x80, the unsigned midpoint; the rest are 0.
INSTANTIATE_TEST_SUITE_P(Formats, Silence, testing::Values(
    silence_case{media::orv_sample_fmt_s16, 2, 44100, 1000, 44100, 176400, 0},
    silence_case{media::orv_sample_fmt_u8, 1, 8000, 500, 4000, 4000, 0x80},
    silence_case{media::orv_sample_fmt_u8p, 2, 8000, 500, 4000, 8000, 0x80},
    silence_case{media::orv_sample_fmt_fltp, 2, 48000, 10.5, 504, 4032, 0},
    silence_case{media::orv_sample_fmt_s16, 2, 44100, 0.01, 0, 0, 0}));

TEST(AudioBlock, CountsWholeSamplesOfTheFormat)
{
    auto flt = audio_format::create(44100, media::orv_sample_fmt_flt, 2);
    std::vector<uint8_t> bytes(1001, 7);
    audio_data_common block(flt, bytes.data(), bytes.size(), audio_data_common::copy_buffer);
    EXPECT_EQ(block.get_raw_size(), 1001);
    // Float stereo is 4 bytes × 2 channels = 8 bytes per sample, so 1001 bytes count 125 whole
    // samples and the odd byte is not a sample.
    EXPECT_EQ(block.get_sample_align(), 8);
    EXPECT_EQ(block.get_samples_count(), 125);
    // copy_buffer makes its own copy: the pointer differs, yet the last byte, 1000, was still
    // copied.
    EXPECT_NE(block.get_raw_data(), bytes.data());
    EXPECT_EQ(block.get_raw_data()[1000], 7);

    // An unknown mode sets no buffer.
    audio_data_common none(flt, bytes.data(), bytes.size(), static_cast<audio_data_common::OwnBuffer>(5));
    EXPECT_EQ(none.get_raw_size(), 0);
    EXPECT_EQ(none.get_samples_count(), 0);

    // A default-constructed block has no format and no data.
    audio_data_common empty;
    EXPECT_EQ(empty.get_sample_format(), media::orv_sample_fmt_none);
    EXPECT_EQ(empty.get_raw_data(), nullptr);
}

TEST(AudioBlock, BufferModesDecideWhoFrees)
{
    auto s16 = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    std::vector<uint8_t> callers(64, 3);
    {
        // use_buffer only borrows: the block points at the caller's bytes, and destroying it
        // leaves them intact.
        audio_data_common used(s16, callers.data(), callers.size(), audio_data_common::use_buffer);
        EXPECT_EQ(used.get_raw_data(), callers.data());
    }
    EXPECT_EQ(callers[63], 3);   // still the caller's, untouched (ASan would flag a free)

    uint8_t* taken = audio_data_common::alloc_buffer(64);
    // take_buffer keeps the same pointer, and the block becomes its owner.
    audio_data_common owner(s16, taken, 64, audio_data_common::take_buffer);
    EXPECT_EQ(owner.get_raw_data(), taken);
}

TEST(AudioBlock, DataAtAddressesInterleavedSamples)
{
    auto block = audio_data::create_silence(audio_format::create(44100, media::orv_sample_fmt_s16, 2), 1);
    // Interleaved S16 stereo: sample 10 starts at 10 × 4 = 40 bytes, and channel 1 adds 2, giving
    // 42.
    EXPECT_EQ(block->get_data_at(1, 10) - block->get_raw_data(), 42);
}

TEST(AudioBlock, ResizeKeepsSamplesAndOwnsTheNewBuffer)
{
    auto s16 = audio_format::create(44100, media::orv_sample_fmt_s16, 1);
    std::vector<uint8_t> callers = {1, 2, 3, 4};
    media::audio_data_common_impl impl(*s16);
    impl.set_buffer(callers.data(), callers.size(), audio_data_common::use_buffer);
    // A size the current buffer already holds keeps the caller's buffer.
    impl.resize(2);
    EXPECT_EQ(impl.get_raw_data(), callers.data());
    // Growing past it moves the data into a new buffer: the four bytes are copied and the data
    // size stays 4, so resize sets room, not length.
    impl.resize(1024);
    ASSERT_NE(impl.get_raw_data(), callers.data());
    EXPECT_EQ(0, std::memcmp(impl.get_raw_data(), callers.data(), 4));
    EXPECT_EQ(impl.get_raw_size(), 4);
}

TEST(AudioBlock, SineFillsEveryChannel)
{
    auto fltp = audio_format::create(48000, media::orv_sample_fmt_fltp, 2);
    // 100 ms at 48 kHz is 4800 samples per channel.
    auto block = audio_data::create_sin(fltp, 100, 1000, 0.5);
    ASSERT_EQ(block->get_samples_count(), 4800);
    const auto* left = reinterpret_cast<const float*>(block->get_raw_data());
    // Planar layout: the right plane follows the 4800 left samples.
    const float* right = left + 4800;
    // 1 kHz at 48 kHz: a quarter period is 12 samples.
    EXPECT_NEAR(left[12], 0.5f, 1e-5);
    EXPECT_NEAR(right[12], 0.5f, 1e-5);
    // Sample 36 is three quarter periods, the trough, at -0.5.
    EXPECT_NEAR(right[36], -0.5f, 1e-5);
}
