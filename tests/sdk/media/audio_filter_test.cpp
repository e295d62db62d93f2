/*
 * Tests the amplify and envelope audio filters. Each is configured by apply with media_settings
 * and then used like a buffer: run pushes one block of mono float samples and pops all of it back.
 * The format is 1000 Hz, so a sample index reads directly as a time in milliseconds. envelope
 * builds the settings for a two-point ramp: at time t0 the level is l0, at t1 it is l1.
 */
#include "orvane/media/audio_filter.h"
#include "orvane/media/media_settings.h"

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace media = orvane::media;
using media::audio_format;
using orvane::media_settings;

namespace {

// Mono float at 1000 Hz: one sample per millisecond.
media::audio_format_ptr floatMono() { return audio_format::create(1000, media::orv_sample_fmt_flt, 1, 4); }

std::vector<float> run(media::audio_filter& filter, std::vector<float> samples)
{
    media::audio_data_common block(floatMono(), reinterpret_cast<uint8_t*>(samples.data()),
                                   samples.size() * sizeof(float), media::audio_data_common::use_buffer);
    filter.push_back(&block);
    // Popping get_samples_count() drains all that was pushed. The floats are copied out while
    // samples and block still exist.
    media::audio_data_ptr out = filter.pop_front(filter.get_samples_count());
    const auto* begin = reinterpret_cast<const float*>(out->get_raw_data());
    return std::vector<float>(begin, begin + out->get_samples_count());
}

orvane::media_settings::ptr envelope(double t0, double l0, double t1, double l1)
{
    return media_settings::create()
        ->set_param<double>("t0", t0)
        ->set_param<double>("l0", l0)
        ->set_param<double>("t1", t1)
        ->set_param<double>("l1", l1);
}

} // namespace

TEST(AudioFilterAmplify, MultipliesAndClamps)
{
    struct gain_case {
        const char* gain;
        float in, out;
    };
    // Gain arrives as text, and "0,5" with a comma reads as 0.5 just like "0.5". Results beyond ±1
    // clamp: 0.75 × 2 = 1.5 gives 1.0.
    for (const gain_case& c : {gain_case{"2", 0.75f, 1.0f}, gain_case{"2", -0.75f, -1.0f},
                               gain_case{"0.5", 0.75f, 0.375f}, gain_case{"0,5", 0.75f, 0.375f}}) {
        SCOPED_TRACE(c.gain);
        auto amplify = media::audio_filters_utils::create_amplify(floatMono());
        amplify->apply(media_settings::create("gain", std::string(c.gain)).get());
        EXPECT_FLOAT_EQ(run(*amplify, {c.in})[0], c.out);
    }
}

TEST(AudioFilterAmplify, GivesBackItsOwnFormat)
{
    // Amplify's output keeps the input's S16 stereo format and 44100 Hz rate.
    auto format = audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    auto amplify = media::audio_filters_utils::create_amplify(format);
    amplify->apply(media_settings::create<double>("gain", 0.5).get());
    std::vector<int16_t> samples = {1000, -1000, 20000, -20000};
    media::audio_data_common block(format, reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 2,
                                   media::audio_data_common::use_buffer);
    amplify->push_back(&block);
    // Two stereo samples are four values. Index 3 is the second sample's right channel: -20000 ×
    // 0.5 = -10000.
    media::audio_data_ptr out = amplify->pop_front(2);
    EXPECT_EQ(out->get_sample_format(), media::orv_sample_fmt_s16);
    EXPECT_EQ(out->get_channels_count(), 2);
    EXPECT_EQ(amplify->get_output_audio_format()->get_sample_rate(), 44100);
    ASSERT_EQ(out->get_samples_count(), 2);
    const auto* halved = reinterpret_cast<const int16_t*>(out->get_raw_data());
    EXPECT_NEAR(halved[0], 500, 1);
    EXPECT_NEAR(halved[3], -10000, 1);
}

TEST(AudioFilterAmplify, MissingGainFailsAndNoSettingsChangeNothing)
{
    auto amplify = media::audio_filters_utils::create_amplify(floatMono());
    // Settings without "gain" make apply throw bad_lexical_cast.
    EXPECT_THROW(amplify->apply(media_settings::create().get()), boost::bad_lexical_cast);
    // A null settings pointer is accepted, and samples still pass through unchanged.
    amplify->apply(nullptr);
    EXPECT_FLOAT_EQ(run(*amplify, {0.25f})[0], 0.25f);
}

TEST(AudioFilterEnvelope, RampsBetweenTheTwoPoints)
{
    media::audio_filter_envelope fade(floatMono());
    // Level 1 until 500 ms, then a linear fall to 0 at 2500 ms. At 1500 ms it is half way, 0.5 ×
    // 0.8 = 0.4, and it stays at 0 after 2500 ms.
    fade.apply(envelope(500, 1, 2500, 0).get());
    // Two pushes: the ramp continues across blocks.
    std::vector<float> out = run(fade, std::vector<float>(1500, 0.8f));
    // The second push starts at sample 1500, and out[1500] shows the ramp kept its time across
    // pushes.
    const std::vector<float> tail = run(fade, std::vector<float>(1500, 0.8f));
    out.insert(out.end(), tail.begin(), tail.end());
    ASSERT_EQ(out.size(), 3000u);
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_FLOAT_EQ(out[499], 0.8f);
    EXPECT_FLOAT_EQ(out[1500], 0.4f);
    EXPECT_FLOAT_EQ(out[2500], 0.0f);
    EXPECT_FLOAT_EQ(out[2999], 0.0f);

    // A new apply measures the ramp from the next sample again.
    fade.apply(envelope(-1000, 1, 1000, 0).get());
    // The next sample is time 0, midway between -1000 and 1000, so the level is 0.5 and 0.8
    // becomes 0.4.
    EXPECT_FLOAT_EQ(run(fade, {0.8f})[0], 0.4f);
}

TEST(AudioFilterEnvelope, TwoPointsOnOneSampleMakeAStep)
{
    media::audio_filter_envelope fade(floatMono());
    // With t0 equal to t1, samples before 1000 keep level 1 (0.8), and from 1000 on the level is
    // 0.25 (0.8 × 0.25 = 0.2).
    fade.apply(envelope(1000, 1, 1000, 0.25).get());
    const std::vector<float> out = run(fade, std::vector<float>(2000, 0.8f));
    EXPECT_FLOAT_EQ(out[999], 0.8f);
    EXPECT_FLOAT_EQ(out[1000], 0.2f);
    EXPECT_FLOAT_EQ(out[1999], 0.2f);
}
