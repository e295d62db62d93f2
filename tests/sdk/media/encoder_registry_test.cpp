/*
 * Tests the encoder registry. Names of the form "orvane/<name>" are looked up in a factory that
 * register_encoder objects fill before main runs. This test adds probe_encoder under two names and
 * then checks lookup of the SDK's ffmpeg and ppm encoders, which names are refused, that a name or
 * class is not registered twice, and that an audio format overrides the caller's settings in a
 * copy.
 */
#include "media/ORVEncoderFactory.h"
#include "support/encode_fixtures.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_settings.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

namespace media = orvane::media;
using orvane::media_settings;

namespace {

// Every registration of this class goes through the test's own registrars.
class probe_encoder : public media::video_encoder_queue::Impl {
public:
    // The settings are accepted and ignored; every method does nothing or returns an empty packet.
    explicit probe_encoder(const boost::shared_ptr<const media_settings>&) {}
    void open() override {}
    void send_video(const frame_ptr&) override {}
    using media::video_encoder_queue::Impl::send_video;
    media::media_packet_ptr receive_packet() override { return {}; }
};

// Both registrars are namespace-scope objects, so they register the same class under two names
// before any test runs.
media::register_encoder<probe_encoder, media::video_encoder_factory> firstProbe("test-probe");
media::register_encoder<probe_encoder, media::video_encoder_factory> secondProbe("test-probe-again");

// get_private_data returns the FFmpeg codec context for the ffmpeg encoder and null for ppm, as
// the tests below check.
const AVCodecContext* codecOf(const boost::shared_ptr<media::video_encoder_queue>& queue)
{
    return static_cast<const AVCodecContext*>(queue->get_private_data());
}

} // namespace

TEST(EncoderRegistry, FindsTheSdksEncodersByName)
{
    // mpeg2video at 64x48 and 25 fps. The codec id in the context shows which codec the settings
    // chose.
    const auto settings = framory::test::videoSettings("mpeg2video", 64, 48, 25);
    auto ffmpeg = media::video_encoder_creator::create("orvane/ffmpeg", settings);
    ASSERT_TRUE(ffmpeg);
    ASSERT_TRUE(codecOf(ffmpeg));
    EXPECT_EQ(codecOf(ffmpeg)->codec_id, AV_CODEC_ID_MPEG2VIDEO);

    // Further pieces are ignored.
    auto longer = media::video_encoder_creator::create(std::string("orvane/ffmpeg/anything"), settings);
    // Anything after the second '/' does not change the lookup, which still makes the ffmpeg
    // encoder.
    ASSERT_TRUE(longer);
    EXPECT_TRUE(codecOf(longer));

    // ppm is created with no settings at all.
    auto ppm = media::video_encoder_creator::create("orvane/ppm");
    ASSERT_TRUE(ppm);
    EXPECT_EQ(ppm->get_private_data(), nullptr);

    // No audio encoder is registered as "ppm".
    const auto format = media::audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    // Lookup failure gives an empty pointer here rather than an exception.
    EXPECT_FALSE(media::audio_encoder_creator::create("orvane/ppm", format, media_settings::create()));
}

TEST(EncoderRegistry, NamesOutsideTheSdkAreRefused)
{
    // An empty name, or one that does not start with exactly "orvane/" (the check is
    // case-sensitive), throws invalid_operation.
    for (const char* name : {"orvane", "ffmpeg/ffmpeg", "", "Orvane/ppm"})
        EXPECT_THROW(media::video_encoder_creator::create(name), orvane::errors::invalid_operation) << name;
    // A well-formed name that nothing registered gives an empty pointer.
    for (const char* name : {"orvane/nothing", "orvane//ffmpeg", "orvane/"})
        EXPECT_FALSE(media::video_encoder_creator::create(name)) << name;
    // The settings-only form reads the name from "video_encoder".
    EXPECT_THROW(media::video_encoder_creator::create(media_settings::create()), orvane::errors::invalid_operation);
    // Settings with no "video_encoder" key throw, and with the key set the named encoder is made.
    EXPECT_TRUE(media::video_encoder_creator::create(media_settings::create("video_encoder", "orvane/ppm")));
}

TEST(EncoderRegistry, FirstRegistrationWins)
{
    // The second registrar of the same class only counted.
    EXPECT_TRUE(media::video_encoder_creator::create("orvane/test-probe"));
    // The second registrar of probe_encoder did not add "test-probe-again", so the name is not
    // found.
    EXPECT_FALSE(media::video_encoder_creator::create("orvane/test-probe-again"));

    auto& registry = media::video_encoder_factory::get();
    // Registering under a name already taken returns false and keeps the existing entry.
    EXPECT_FALSE(registry.register_encoder("ppm", [](const media::video_encoder_factory::settings_ptr&) {
        return new probe_encoder(nullptr);
    }));
    // "ppm" still makes the PPM encoder, which encodes a frame into one packet.
    auto ppm = registry.create("ppm", nullptr);
    // A 2x2 RGB24 picture holds 2 * 2 * 3 = 12 pixel bytes.
    const media::video_encoder_queue::frame_ptr rgb = boost::make_shared<media::ff_video_data>(
        media::orv_create_picture(AV_PIX_FMT_RGB24, 2, 2), 2, 2, AV_PIX_FMT_RGB24);
    ppm->send_video(rgb);
    auto packet = ppm->receive_packet();
    ASSERT_TRUE(packet);
    // 23 bytes in total: the 12 pixel bytes plus 11 more written by the encoder.
    EXPECT_EQ(packet->get_size(), 23);
}

TEST(EncoderRegistry, AudioFormatReplacesTheCallersKeysInACopy)
{
    // The settings ask for 8000 Hz mono, while the format says 44100 Hz stereo. The encoder must
    // follow the format.
    auto settings = media_settings::create("audio-codec", "aac");
    settings->set_param("audio-sample-rate", 8000)->set_param("audio-channels-count", 1);
    const auto format = media::audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    auto encoder = media::audio_encoder_creator::create("orvane/ffmpeg", format, settings);
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->get_audio_format()->get_sample_rate(), 44100);
    EXPECT_EQ(encoder->get_audio_format()->get_channels_count(), 2);
    // The caller's settings object keeps its own values, so the override was made in a copy.
    EXPECT_EQ(settings->get_param<int>("audio-sample-rate"), 8000);
    EXPECT_EQ(settings->get_param<int>("audio-channels-count"), 1);
}
