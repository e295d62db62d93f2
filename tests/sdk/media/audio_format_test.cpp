/*
 * Tests the audio format helpers. It checks that sample-format names convert both ways, and that
 * bits and bytes per sample follow the sample format and channel count. It checks that serialize
 * and create round-trip through media_settings keys, and that create fails on missing or badly
 * written numbers. For audio_channel_layout it covers names, channel counts, the layout chosen for
 * a channel count, and how the special values compare.
 */
#include "orvane/media/audio_format.h"
#include "orvane/media/media_settings.h"

#include <gtest/gtest.h>

namespace media = orvane::media;
using media::audio_channel_layout;
using media::audio_format;
using orvane::media_settings;

TEST(AudioSampleFormat, NamesAreExactAndUpperCase)
{
    // Names match exactly in upper case: "fltp" and a null pointer both give orv_sample_fmt_none.
    EXPECT_EQ(media::audio_sample_format("FLTP"), media::orv_sample_fmt_fltp);
    EXPECT_EQ(media::audio_sample_format(std::string("U8")), media::orv_sample_fmt_u8);
    EXPECT_EQ(media::audio_sample_format("fltp"), media::orv_sample_fmt_none);
    EXPECT_EQ(media::audio_sample_format(static_cast<const char*>(nullptr)), media::orv_sample_fmt_none);
    EXPECT_EQ(media::audio_sample_format(media::orv_sample_fmt_dblp), "DBLP");
    // An out-of-range value and none both turn into an empty name.
    EXPECT_EQ(media::audio_sample_format(static_cast<media::orv_sample_format_t>(10)), "");
    EXPECT_EQ(media::audio_sample_format(media::orv_sample_fmt_none), "");
}

struct format_case {
    media::orv_sample_format_t format;
    int channels;
    int bits;
    int align;
};

void PrintTo(const format_case& c, std::ostream* os)
{
    *os << media::audio_sample_format(c.format) << " x" << c.channels;
}

class AudioFormatSizes : public testing::TestWithParam<format_case> {};

TEST_P(AudioFormatSizes, FollowTheSampleFormatTable)
{
    const auto c = GetParam();
    auto f = audio_format::create(44100, c.format, c.channels);
    EXPECT_EQ(f->get_bits_per_sample(), c.bits);
    // Align is bytes for one sample across all channels: FLTP × 6 is 4 × 6 = 24 and DBL × 2 is 8 ×
    // 2 = 16. None has -1 bits and align 0, so size_bytes gives 0.
    EXPECT_EQ(f->get_sample_align(), c.align);
    // size_bytes scales with the sample count: 1000 S16 stereo samples are 4000 bytes.
    EXPECT_EQ(audio_format::size_bytes(f, 1000), c.align > 0 ? 1000u * c.align : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFormatSizes, testing::Values(
    format_case{media::orv_sample_fmt_s16, 2, 16, 4},
    format_case{media::orv_sample_fmt_fltp, 6, 32, 24},
    format_case{media::orv_sample_fmt_u8p, 1, 8, 1},
    format_case{media::orv_sample_fmt_dbl, 2, 64, 16},
    format_case{media::orv_sample_fmt_none, 2, -1, 0}),
    [](const testing::TestParamInfo<format_case>& info) {
        // gtest needs a non-empty name for each case, so the none format, whose name is empty, is
        // labelled None.
        const std::string name = media::audio_sample_format(info.param.format);
        return (name.empty() ? std::string("None") : name) + "x" + std::to_string(info.param.channels);
    });

TEST(AudioFormatSettings, SerializeThenCreateKeepsAllValues)
{
    auto f = audio_format::create(48000, media::orv_sample_fmt_fltp, 6, 1551);
    // Every value is stored as a decimal string under its audio-* key, the layout as the bare
    // number 1551.
    auto settings = audio_format::serialize(f);
    EXPECT_EQ(settings->get_param("audio-sample-rate"), "48000");
    EXPECT_EQ(settings->get_param("audio-sample-format"), "FLTP");
    EXPECT_EQ(settings->get_param("audio-channels-count"), "6");
    EXPECT_EQ(settings->get_param("audio-channel-layout"), "1551");
    auto back = audio_format::create(settings);
    EXPECT_EQ(back->get_sample_rate(), 48000);
    EXPECT_EQ(back->get_sample_format(), media::orv_sample_fmt_fltp);
    EXPECT_EQ(back->get_channels_count(), 6);
    EXPECT_EQ(back->get_channel_layout(), 1551);

    // A negative layout and the none format also survive the round trip.
    auto negative = audio_format::create(audio_format::serialize(audio_format::create(8000, media::orv_sample_fmt_none, 1, -5)));
    EXPECT_EQ(negative->get_channel_layout(), -5);
    EXPECT_EQ(negative->get_sample_format(), media::orv_sample_fmt_none);
    // A null format serializes to settings with no entries.
    auto empty = audio_format::serialize(nullptr);
    EXPECT_TRUE(empty->begin() == empty->end());
}

TEST(AudioFormatSettings, MissingOrBadNumbersThrow)
{
    // Only the rate and channel count are required. A missing format gives none, and a missing
    // layout gives 0.
    auto minimal = media_settings::create()->set_param("audio-sample-rate", "44100")->set_param("audio-channels-count", "2");
    auto f = audio_format::create(minimal);
    EXPECT_EQ(f->get_sample_format(), media::orv_sample_fmt_none);
    EXPECT_EQ(f->get_channel_layout(), 0);

    // A leading + is accepted.
    EXPECT_EQ(audio_format::create(minimal->duplicate()->set_param("audio-channel-layout", "+3"))->get_channel_layout(), 3);
    // Any text that is not a plain integer, including a leading space, throws bad_lexical_cast.
    for (const char* bad : {"stereo", "3.0", "-", " 3"})
        EXPECT_THROW(audio_format::create(minimal->duplicate()->set_param("audio-channel-layout", bad)),
                     boost::bad_lexical_cast) << bad;
    // A missing rate or a missing channel count throws as well.
    EXPECT_THROW(audio_format::create(media_settings::create<int>("audio-channels-count", 2)), boost::bad_lexical_cast);
    EXPECT_THROW(audio_format::create(media_settings::create<int>("audio-sample-rate", 44100)), boost::bad_lexical_cast);
}

TEST(AudioChannelLayout, NamesAndCounts)
{
    // Names ignore case. An unrecognised name gives unknown, and an empty one gives none.
    EXPECT_EQ(audio_channel_layout::from_string("stereo"), 3);
    EXPECT_EQ(audio_channel_layout::from_string("Stereo"), 3);
    EXPECT_EQ(audio_channel_layout::from_string("7.1"), audio_channel_layout::unknown);
    EXPECT_EQ(audio_channel_layout::from_string(""), audio_channel_layout::none);
    EXPECT_EQ(audio_channel_layout(audio_channel_layout::surround_8_0).string(), "8.0");
    // A value outside the table prints as "unknown".
    EXPECT_EQ(audio_channel_layout(static_cast<audio_channel_layout::audio_channel_layout_t>(99)).string(), "unknown");
    EXPECT_EQ(audio_channel_layout("5.1").channels_count(), 6);
    EXPECT_EQ(audio_channel_layout(audio_channel_layout::reserved).channels_count(), 0);

    // One channel is FFmpeg's mono mask (front centre), which FFmpeg accepts
    // for a single channel; stereo would name two.
    EXPECT_EQ(audio_channel_layout::layout_from_channels_count(1), 4);
    EXPECT_EQ(audio_channel_layout(audio_channel_layout::mono).channels_count(), 1);
    // Counts 1 to 8 each map to a layout, while 0 and 9 give -2.
    const int expected[] = {-2, 4, 3, 7, 15, 1543, 1551, 1807, 1847, -2};
    for (int channels = 0; channels <= 9; ++channels)
        EXPECT_EQ(audio_channel_layout::layout_from_channels_count(channels), expected[channels]) << channels;
}

TEST(AudioChannelLayout, SpecialValuesCompare)
{
    // any equals any layout from either side, but unknown equals only unknown.
    const audio_channel_layout any(audio_channel_layout::any), unknown(audio_channel_layout::unknown);
    const audio_channel_layout surround("5.1"), stereo("stereo");
    EXPECT_TRUE(any == surround);
    EXPECT_TRUE(surround == any);
    EXPECT_FALSE(unknown == any);
    EXPECT_TRUE(unknown == audio_channel_layout(audio_channel_layout::unknown));
    EXPECT_TRUE(stereo != surround);
    // Layouts also order with <, and stereo sorts before 5.1.
    EXPECT_TRUE(stereo < surround);
    EXPECT_TRUE(surround.is_surround());
    EXPECT_FALSE(stereo.is_surround());
    // All four special values report is_special_value, while an ordinary layout does not.
    for (auto v : {audio_channel_layout::unknown, audio_channel_layout::any, audio_channel_layout::none,
                   audio_channel_layout::reserved})
        EXPECT_TRUE(audio_channel_layout(v).is_special_value()) << v;
    EXPECT_FALSE(stereo.is_special_value());
}
