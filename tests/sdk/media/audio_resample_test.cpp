/*
 * Tests ff_swresample, the FFmpeg-based converter, and the factory create_resample_convert.
 * bytesOf and samplesOf move block bytes into strings and S16 vectors. convertAll pushes input in
 * chunks and then drains with convert(nullptr), so a result includes what the resampler held back.
 * The tests cover refusing planar output at a new rate and refusing a layout mask that names a
 * different channel count. They compare output with the ffmpeg command line on the same input, and
 * cover planar input and output and the samples convert hands back from earlier pushes.
 */
#include "orvane/media/audio_buffer.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace media = orvane::media;
using media::audio_data_ptr;
using media::audio_format;
using media::audio_format_ptr;
using media::ff_swresample;
using framory::test::runProcess;

namespace {

std::string bytesOf(const audio_data_ptr& block)
{
    return std::string(reinterpret_cast<const char*>(block->get_raw_data()), size_t(block->get_raw_size()));
}

// Everything a converter gives for `input` pushed in blocks of `chunk`
// samples, then drained.
std::string convertAll(media::audio_convert& convert, const audio_format_ptr& format, const std::string& input,
                       int chunk)
{
    // chunk counts samples, and align converts to bytes: 1024 S16 stereo samples are 4096 bytes.
    const size_t chunkBytes = size_t(chunk) * format->get_sample_align();
    std::string out;
    for (size_t at = 0; at < input.size(); at += chunkBytes) {
        // The last chunk may be shorter than the rest.
        const size_t n = std::min(chunkBytes, input.size() - at);
        media::audio_data_common block(format, reinterpret_cast<uint8_t*>(const_cast<char*>(input.data() + at)), n,
                                       media::audio_data_common::use_buffer);
        out += bytesOf(convert.convert(&block));
    }
    // A null block drains the resampler; without it the output would be short of the held-back
    // tail.
    return out + bytesOf(convert.convert(nullptr));
}

std::vector<int16_t> samplesOf(const std::string& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// A 1 kHz sine at half scale, one second of S16 stereo at 44.1 kHz.
std::string sineS16()
{
    auto block = media::audio_data::create_sin(audio_format::create(44100, media::orv_sample_fmt_s16, 2), 1000,
                                               1000, 0.5);
    return bytesOf(block);
}

} // namespace

TEST(Resample, PlanarOutputAtAnotherRateIsRefused)
{
    auto in = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    // Planar output at a changed rate throws ff_swresample::error, whether built directly or
    // through the factory, whose first argument is the output format. Interleaved output at 48 kHz
    // is accepted.
    EXPECT_THROW(ff_swresample(in, audio_format::create(48000, media::orv_sample_fmt_fltp, 2)),
                 ff_swresample::error);
    EXPECT_THROW(media::audio_convert_utils::create_resample_convert(
                     audio_format::create(48000, media::orv_sample_fmt_s16p, 2), in),
                 ff_swresample::error);
    EXPECT_NO_THROW(ff_swresample(in, audio_format::create(48000, media::orv_sample_fmt_s16, 2)));
}

TEST(Resample, LayoutThatNamesAnotherChannelCountIsRefused)
{
    // Stereo mask with one channel: FFmpeg would read two channels per frame.
    auto in = audio_format::create(44100, media::orv_sample_fmt_s16, 1, 3);
    EXPECT_THROW(ff_swresample(in, audio_format::create(48000, media::orv_sample_fmt_s16, 2)), ff_swresample::error);
    // Layout 4, the one-channel mask, is accepted for mono input.
    EXPECT_NO_THROW(ff_swresample(audio_format::create(44100, media::orv_sample_fmt_s16, 1, 4),
                                  audio_format::create(48000, media::orv_sample_fmt_s16, 2)));
}

TEST(Resample, InterleavedTo48kMatchesTheCli)
{
    const std::string input = sineS16();
    auto in = audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    auto out = audio_format::create(48000, media::orv_sample_fmt_s16, 2, 3);
    // The rates differ, so the factory must build a real ff_swresample.
    auto convert = media::audio_convert_utils::create_resample_convert(out, in);
    ASSERT_NE(dynamic_cast<ff_swresample*>(convert.get()), nullptr);
    const std::string ours = convertAll(*convert, in, input, 1024);

    // ffmpeg reads the same raw S16LE stereo 44.1 kHz bytes from stdin, resamples to 48 kHz with
    // aresample, and writes raw bytes to stdout.
    auto peer = runProcess({"ffmpeg", "-v", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "-",
                            "-af", "aresample=48000", "-f", "s16le", "-"},
                           input);
    ASSERT_EQ(peer.exitCode, 0) << peer.errors;
    // The drain gives the samples the filter held back: the lengths agree.
    ASSERT_EQ(ours.size(), peer.output.size());
    const auto a = samplesOf(ours), b = samplesOf(peer.output);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    // Each sample may differ from ffmpeg's by at most one step.
    EXPECT_LE(worst, 1);
}

TEST(Resample, PlanarInputTo48kInterleaved)
{
    auto fltp = audio_format::create(44100, media::orv_sample_fmt_fltp, 2);
    auto in = media::audio_data::create_sin(fltp, 1000, 1000, 0.5);
    auto out = audio_format::create(48000, media::orv_sample_fmt_s16, 2);
    ff_swresample convert(fltp, out);
    std::string bytes = bytesOf(convert.convert(in.get()));
    bytes += bytesOf(convert.convert(nullptr));
    const auto s = samplesOf(bytes);
    // Two interleaved values per frame, so about 48000 frames for one second.
    ASSERT_NEAR(double(s.size()) / 2, 48000, 2);
    // Still a 1 kHz sine at half scale in both channels: 48 samples per period.
    double peak = 0;
    // Values 4800 to 9599 are frames 2400 to 4799, clear of the start. The peak should be near 0.5
    // × 32767 ≈ 16383.
    for (size_t i = 4800; i < 9600; ++i)
        peak = std::max(peak, std::abs(double(s[i])));
    EXPECT_NEAR(peak, 16383, 200);
    for (size_t frame = 2400; frame < 2500; ++frame) {
        EXPECT_EQ(s[frame * 2], s[frame * 2 + 1]);
        // At 48 kHz a 1 kHz period is 48 frames, so a frame matches the one a period later within
        // 40.
        EXPECT_NEAR(s[frame * 2], s[(frame + 48) * 2], 40);
    }
}

TEST(Resample, PlanarOutputSplitsChannels)
{
    auto in = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    auto out = audio_format::create(44100, media::orv_sample_fmt_s16p, 2);
    ff_swresample convert(in, out);
    // Left counts up, right counts down.
    std::vector<int16_t> frames;
    for (int16_t i = 0; i < 500; ++i) {
        frames.push_back(i);
        frames.push_back(int16_t(-i));
    }
    media::audio_data_common block(in, reinterpret_cast<uint8_t*>(frames.data()), frames.size() * 2,
                                   media::audio_data_common::use_buffer);
    convert.push_back(&block);
    // Pushing the same block twice gives 1000 samples per channel: left is 0..499 twice, right is
    // 0..-499 twice.
    convert.push_back(&block);
    // A drain of a planar output is a valid push, not a write through null planes.
    convert.push_back(nullptr);
    auto planes = convert.pop_front(-1);
    ASSERT_EQ(planes->get_samples_count(), 1000);
    const auto s = samplesOf(bytesOf(planes));
    EXPECT_EQ(s[499], 499);
    // The left plane fills indices 0..999 and restarts at 0 at index 500. The right plane starts
    // at index 1000.
    EXPECT_EQ(s[500], 0);
    EXPECT_EQ(s[999], 499);
    EXPECT_EQ(s[1000], 0);
    EXPECT_EQ(s[1499], -499);
    EXPECT_EQ(s[1999], -499);
}

TEST(Resample, ConvertReturnsLeftoversOfEarlierPushes)
{
    auto in = audio_format::create(44100, media::orv_sample_fmt_s16, 2);
    auto out = audio_format::create(44100, media::orv_sample_fmt_flt, 1);
    ff_swresample convert(in, out);
    // 10 ms at 44100 Hz is 441 samples.
    auto block = media::audio_data::create_silence(in, 10);
    convert.push_back(block.get());
    const uint8_t raw[8] = {};
    convert.push_back_raw(raw, sizeof raw);   // already in the output format
    // convert returns the 441 converted samples, the two raw float samples (8 bytes of mono float)
    // and the new 441, all in the output format, and leaves nothing behind.
    auto all = convert.convert(block.get());
    EXPECT_EQ(all->get_samples_count(), 441 + 2 + 441);
    EXPECT_EQ(all->get_sample_format(), media::orv_sample_fmt_flt);
    EXPECT_EQ(convert.get_samples_count(), 0);
}
