/*
 * Checks the FFmpeg audio encoder's choice of sample format, rate and channel layout against what
 * each codec lists, the errors bad settings raise, and how sent sample blocks become timed
 * packets. Each test builds settings with audioSettings and constructs the encoder, whose
 * AVCodecContext is already filled at that point and is read through get_private_data. Encoding
 * tests open the encoder, send blocks and drain receive_packet with takePts. A null block is a
 * flush request: the first one yields the leftover short frame, the next ends the stream, and
 * later ones yield nothing.
 */
#include "ffmpeg/ORVFFMPEGAudioEncoder.h"
#include "support/encode_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace media = orvane::media;
using orvane::media_settings;

namespace {

// Builds the settings every test starts from; the defaults give the stereo mask 3 with two
// channels.
media_settings::ptr audioSettings(const std::string& codec, const std::string& sampleFormat, int rate,
                                  int64_t layout = 3, int channels = 2)
{
    auto s = media_settings::create("audio-codec", codec);
    // set_param returns the settings pointer, so the four calls chain.
    s->set_param("audio-sample-format", sampleFormat)
        ->set_param("audio-sample-rate", rate)
        ->set_param("audio-channel-layout", layout)
        ->set_param("audio-channels-count", channels);
    return s;
}

const AVCodecContext& contextOf(const media::ffmpeg_audio_encoder& encoder)
{
    // The private data is the encoder's AVCodecContext, so tests can read what the constructor
    // chose directly.
    return *static_cast<const AVCodecContext*>(encoder.get_private_data());
}

std::vector<int64_t> takePts(media::ffmpeg_audio_encoder& encoder)
{
    std::vector<int64_t> pts;
    // Loops until receive_packet returns an empty pointer, so every packet ready now is taken and
    // none is left for a later call.
    while (auto packet = encoder.receive_packet()) {
        EXPECT_EQ(packet->get_media_type(), media::orv_media_type_audio);
        pts.push_back(packet->get_pts());
    }
    return pts;
}

media::audio_data_ptr sine(const boost::shared_ptr<const media::audio_format>& format, double ms)
{
    // Only the format and length vary between calls; the tone's other arguments stay fixed. At
    // 44100 Hz, 1000 * 1000 / 44100 ms gives 1000 samples.
    return media::audio_data::create_sin(format, ms, 440, 0.5);
}

} // namespace

TEST(FFmpegAudioEncoder, SampleFormatFollowsTheCodecsList)
{
    // One codec, the sample format asked for, and the format the encoder must pick.
    struct format_case {
        const char* codec;
        const char* requested;
        AVSampleFormat chosen;
    };
    // aac lists FLTP only; libmp3lame lists S32P, FLTP, S16P in that order.
    for (const auto& c : {format_case{"aac", "S16", AV_SAMPLE_FMT_FLTP}, format_case{"aac", "FLT", AV_SAMPLE_FMT_FLTP},
                          format_case{"libmp3lame", "S16", AV_SAMPLE_FMT_S16P},
                          format_case{"libmp3lame", "FLTP", AV_SAMPLE_FMT_FLTP},
                          format_case{"libmp3lame", "", AV_SAMPLE_FMT_S32P},
                          format_case{"libmp3lame", "nonsense", AV_SAMPLE_FMT_S32P}}) {
        // An empty or unknown name does not throw: libmp3lame then gets the first format in its
        // list, S32P.
        media::ffmpeg_audio_encoder encoder(audioSettings(c.codec, c.requested, 44100));
        EXPECT_EQ(contextOf(encoder).sample_fmt, c.chosen) << c.codec << " " << c.requested;
        // The encoder's reported format follows the context, so whoever feeds it sees the format
        // it converts to.
        EXPECT_EQ(encoder.get_audio_format()->get_sample_format(), c.chosen);
    }
}

TEST(FFmpegAudioEncoder, SampleRateIsTheNearestListed)
{
    struct rate_case {
        const char* codec;
        int requested;
        int chosen;
    };
    // mp2 lists 44100, 48000, 32000, 22050, 24000, 16000: 46050 is as near to
    // 44100 as to 48000, and 44100 comes first.
    for (const auto& c : {rate_case{"mp2", 46050, 44100}, rate_case{"mp2", 20000, 22050}, rate_case{"mp2", 96000, 48000},
                          rate_case{"aac", 44100, 44100}}) {
        // The sample format is fixed to S16 because only the rate is under test. For 20000, 22050
        // is 2050 away while 24000 and 16000 are 4000 away, so 22050 wins.
        media::ffmpeg_audio_encoder encoder(audioSettings(c.codec, "S16", c.requested));
        EXPECT_EQ(contextOf(encoder).sample_rate, c.chosen) << c.codec << " " << c.requested;
        // The time base denominator is the chosen rate, so packet times count samples.
        EXPECT_EQ(contextOf(encoder).time_base.den, c.chosen);
    }
}

TEST(FFmpegAudioEncoder, ChannelLayoutFromSettingsOrCodec)
{
    // Forced front centre wins over a stereo input.
    auto forced = audioSettings("aac", "FLTP", 44100);
    // Mask 4 is a single channel; this output key overrides the stereo input layout from
    // audioSettings.
    forced->set_param("output-audio-channel-layout", 4);
    media::ffmpeg_audio_encoder mono(forced);
    EXPECT_EQ(contextOf(mono).ch_layout.nb_channels, 1);
    EXPECT_EQ(mono.get_audio_format()->get_channel_layout(), 4);

    // mp2 knows mono and stereo only: 5.1 becomes stereo.
    media::ffmpeg_audio_encoder surround(audioSettings("mp2", "S16", 44100, 1551, 6));
    // The six-channel input layout is replaced by mask 3 with two channels.
    EXPECT_EQ(surround.get_audio_format()->get_channel_layout(), 3);
    EXPECT_EQ(surround.get_audio_format()->get_channels_count(), 2);
}

TEST(FFmpegAudioEncoder, BadSettingsThrowTheirOwnErrors)
{
    try {
        media::ffmpeg_audio_encoder encoder(audioSettings("no-such-codec", "S16", 44100));
        // Construction alone must throw; FAIL is reached only if it does not.
        FAIL();
    } catch (const media::audio_encoder_queue::error& e) {
        // The message is compared exactly, so changing its text breaks this test.
        EXPECT_STREQ(e.what(), "audio encoder: could't find codec");
    }
    // A null settings pointer raises the encoder's own error type.
    EXPECT_THROW(media::ffmpeg_audio_encoder(nullptr), media::audio_encoder_queue::error);
    auto noRate = audioSettings("aac", "S16", 44100);
    // An empty rate string fails conversion to an integer, and that lexical-cast error leaves the
    // constructor as it is.
    noRate->set_param("audio-sample-rate", "");
    EXPECT_THROW(media::ffmpeg_audio_encoder{noRate}, boost::bad_lexical_cast);
}

TEST(FFmpegAudioEncoder, WholeFramesThenRemainderThenEndOfInput)
{
    // mp2: 1152 samples a frame, one packet per frame, no delay.
    media::ffmpeg_audio_encoder encoder(audioSettings("mp2", "S16", 44100));
    encoder.open();
    // The frame size is read after open.
    ASSERT_EQ(contextOf(encoder).frame_size, 1152);
    // The input format matches the encoder's: 44100 Hz, S16, two channels, stereo mask.
    const auto format = media::audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    // 3000 samples in blocks whose positions are nonsense: timestamps count samples.
    encoder.send_audio(framory::test::timed(sine(format, 1000.0 * 1000 / 44100), 1, 123456));
    // This block's position, 7, is earlier than the first block's 123456; both are ignored and
    // frames are numbered by the samples counted.
    encoder.send_audio(framory::test::timed(sine(format, 1000.0 * 2000 / 44100), 1, 7));
    // Packet times are the frames' sample positions less the codec's delay.
    const int64_t delay = contextOf(encoder).initial_padding;
    // 1000 + 2000 = 3000 samples fill two 1152-sample frames, at samples 0 and 1152, and leave 696
    // buffered.
    EXPECT_EQ(takePts(encoder), (std::vector<int64_t>{0 - delay, 1152 - delay}));
    // The block-and-timestamp overload is not implemented: it takes nothing.
    EXPECT_THROW(encoder.send_audio(sine(format, 100), int64_t{0}), std::runtime_error);

    encoder.send_audio(media::audio_encoder_queue::block_ptr());   // the 696 left as a short frame
    // The short frame starts at 2 × 1152 = 2304.
    EXPECT_EQ(takePts(encoder), (std::vector<int64_t>{2304 - delay}));
    encoder.send_audio(media::audio_encoder_queue::block_ptr());   // end of input
    // What the codec flushes at end of input is drained but not checked.
    takePts(encoder);
    encoder.send_audio(media::audio_encoder_queue::block_ptr());   // nothing more
    // Once the codec has ended, a further null block yields nothing.
    EXPECT_TRUE(takePts(encoder).empty());
}

TEST(FFmpegAudioEncoder, ConvertsAnyInputToTheCodecsFormat)
{
    // 20 kHz float stereo into mp2 at 22.05 kHz signed 16-bit: a second of packets.
    media::ffmpeg_audio_encoder encoder(audioSettings("mp2", "FLT", 20000));
    encoder.open();
    // mp2 gets S16 although FLT was asked for, so the float input must be converted.
    EXPECT_EQ(encoder.get_audio_format()->get_sample_format(), media::orv_sample_fmt_s16);
    // The input is at 20000 Hz, not the chosen 22050 Hz, so resampling is exercised as well.
    const auto input = media::audio_format::create(20000, media::orv_sample_fmt_flt, 2, 3);
    size_t packets = 0;
    // Ten 100 ms blocks make one second: 20000 input samples, about 22050 after resampling.
    for (int i = 0; i < 10; ++i) {
        encoder.send_audio(sine(input, 100));
        packets += takePts(encoder).size();
    }
    // Three null blocks: the first pushes out the short remainder, and the others flush the codec
    // and then find it ended.
    for (int flushes = 0; flushes < 3; ++flushes) {
        encoder.send_audio(media::audio_encoder_queue::block_ptr());
        packets += takePts(encoder).size();
    }
    // About 22050 samples in frames of 1152, the last one short.
    EXPECT_GE(packets, 19u);
    EXPECT_LE(packets, 20u);
}
