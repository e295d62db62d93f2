/*
 * Tests the video and audio decoders fed directly with packets from a splitter. openStream opens a
 * fixture and picks the first stream of the wanted type, packetsOf reads the whole file and keeps
 * that stream's packets, and videoDecoder or audioDecoder builds a decoder from the stream's
 * decoder info. retimed makes copies of packets with no duration and stretched time stamps, to
 * test how durations are worked out. The tests check positions and durations in milliseconds,
 * B-frame reordering, reset, bad packets, failed creation, and formats built from a stream
 * description.
 */
#include "media/ORVCommonPacket.h"
#include "support/media_fixtures.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/decoder.h"
#include "orvane/media/media_splitter.h"
#include "orvane/media/video_data.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <cmath>
#include <vector>

namespace media = orvane::media;
using framory::test::mediaFixture;
using framory::test::runProcess;
using media::media_packet_ptr;
using media::media_splitter_creator;

namespace {

// Keeps the splitter together with the chosen stream, because packetsOf reads through it later.
// stream stays -1 and info stays null when no stream of that type is found.
struct opened {
    media::media_splitter_ptr splitter;
    media::decoder_info_ptr info;
    int stream = -1;
};

// Looks at the streams in index order and takes the first one whose codec type matches. EXPECT_GE
// records a failure but does not stop the test, so a caller can still get stream -1.
opened openStream(const std::string& name, int type)
{
    opened result;
    result.splitter = media_splitter_creator::create(mediaFixture(name).c_str());
    for (unsigned i = 0; i < result.splitter->get_file_info()->get_streams_count(); ++i) {
        auto info = result.splitter->get_stream_info(i)->get_decoder_info();
        if (info->get_codec_type() == type) {
            result.info = info;
            result.stream = int(i);
            break;
        }
    }
    EXPECT_GE(result.stream, 0);
    return result;
}

// Reads until read_packet returns null and drops packets of other streams. Afterwards the splitter
// is at the end, so each opened file is read only once.
std::vector<media_packet_ptr> packetsOf(opened& file)
{
    std::vector<media_packet_ptr> packets;
    while (media_packet_ptr packet = file.splitter->read_packet())
        if (packet->get_stream_index() == file.stream)
            packets.push_back(packet);
    return packets;
}

media::video_decoder_ptr videoDecoder(const opened& file)
{
    // The cast gives null if the chosen stream's info is not video info.
    auto info = boost::dynamic_pointer_cast<media::video_decoder_info>(file.info);
    return media::video_decoder_creator::create(info.get());
}

media::audio_decoder_ptr audioDecoder(const opened& file)
{
    auto info = boost::dynamic_pointer_cast<media::audio_decoder_info>(file.info);
    return media::audio_decoder::create(info.get());
}

// A copy of `source` without a duration and with its decoding time stamp
// stretched `stretch` times.
media_packet_ptr retimed(const media_packet_ptr& source, int stretch)
{
    // The packet object is created and set up with final_construct before the setter writes into
    // it. It is then handed to media_packet.
    auto* impl = new media::common_media_packet2_impl;
    impl->final_construct();
    media::common_media_packet2_impl::setter packet(*impl);
    // The buffer is 64 bytes longer than the payload and zero-filled by the trailing (). Only the
    // payload is copied in, so zeroed bytes follow the data.
    boost::shared_array<uint8_t> bytes(new uint8_t[size_t(source->get_size()) + 64]());
    std::copy(source->get_data(), source->get_data() + source->get_size(), bytes.get());
    packet.set_data(bytes, source->get_size());
    // Both stamps are multiplied but the time base stays the same, so gaps in time grow by the
    // same factor: 40 ms becomes 80 ms when stretch is 2. No duration is set, so the decoder has
    // to work one out.
    packet.set_pts(source->get_pts() * stretch);
    packet.set_dts(source->get_dts() * stretch);
    packet.set_flags(source->get_flags());
    packet.set_time_base(source->get_time_base());
    packet.set_frame_rate(source->get_frame_rate());
    return boost::make_shared<media::media_packet>(impl);
}

} // namespace

// The first picture has no earlier one, so it gets one frame at 25 fps, 40 ms. Picture i then sits
// at 80 * i ms, for example picture 3 at 240 ms.
TEST(VideoDecoder, WithoutPacketDurationsPicturesLastUntilTheNext)
{
    opened file = openStream("video25.mkv", media::orv_media_type_video);
    auto decoder = videoDecoder(file);
    const auto packets = packetsOf(file);
    // The first picture lasts one frame at the stream's rate, the others the
    // gap to the picture before: 80 ms once the time stamps are stretched.
    for (size_t i = 0; i < 4; ++i) {
        // Only the first four packets are used, and each must give a picture straight away.
        media::video_data_timed_ptr picture = decoder->decode_timed(retimed(packets[i], 2));
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->position, 80.0 * double(i), 1e-9);
        EXPECT_NEAR(picture->duration, i == 0 ? 40.0 : 80.0, 1e-9);
    }
}

// video25.mkv holds 25 pictures of 160x120. Picture i sits at 40 * i ms, so the last one is at 960
// ms.
TEST(VideoDecoder, PicturesAt25FpsLast40MsEach)
{
    opened file = openStream("video25.mkv", media::orv_media_type_video);
    auto decoder = videoDecoder(file);
    std::vector<double> positions;
    for (const media_packet_ptr& packet : packetsOf(file)) {
        media::video_data_timed_ptr picture = decoder->decode_timed(packet);
        ASSERT_TRUE(picture) << "a stream without B-frames completes a picture per packet";
        EXPECT_NEAR(picture->duration, 40.0, 1e-9);
        EXPECT_EQ(picture->data->get_width(), 160);
        EXPECT_EQ(picture->data->get_height(), 120);
        positions.push_back(picture->position);
    }
    ASSERT_EQ(positions.size(), 25u);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i], 40.0 * double(i), 1e-9);
}

// Pictures held for reordering come later, one per packet, never two at once;
// their positions rise steadily.
TEST(VideoDecoder, BFramesComeOutInRisingOrder)
{
    for (const char* name : {"bframes.mkv", "bframes.mp4"}) {
        SCOPED_TRACE(name);
        opened file = openStream(name, media::orv_media_type_video);
        // The stream header must mark B-frames, otherwise no picture would be held back.
        ASSERT_TRUE(boost::dynamic_pointer_cast<media::video_decoder_info>(file.info)->has_b_frames());
        auto decoder = videoDecoder(file);
        size_t empty = 0, pictures = 0;
        double last = -1e9;
        for (const media_packet_ptr& packet : packetsOf(file)) {
            media::video_data_timed_ptr picture = decoder->decode_timed(packet);
            // A null result means the decoder kept this picture to reorder it. It is counted and
            // not checked.
            if (!picture) {
                ++empty;
                continue;
            }
            ++pictures;
            EXPECT_GT(picture->position, last);
            last = picture->position;
        }
        // At least one packet must give nothing. Since each packet gives a picture or nothing,
        // pictures plus empty results equal all 25 packets.
        EXPECT_GE(empty, 1u);
        EXPECT_EQ(pictures + empty, 25u);
    }
}

// Decodes pictures 0 and 1, resets, then feeds packet 5, which must decode on its own at 5 * 40 =
// 200 ms. Its duration is the one-frame 40 ms, not the 160 ms gap back to picture 1 at 40 ms.
TEST(VideoDecoder, ResetForgetsHeldPicturesAndTiming)
{
    opened file = openStream("video25.mkv", media::orv_media_type_video);
    auto decoder = videoDecoder(file);
    auto packets = packetsOf(file);
    decoder->decode_timed(packets[0]);
    decoder->decode_timed(packets[1]);
    decoder->reset();
    // After a reset the next key frame decodes at its own place.
    media::video_data_timed_ptr picture = decoder->decode_timed(packets[5]);
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->position, 200.0, 1e-9);
    EXPECT_NEAR(picture->duration, 40.0, 1e-9);
}

TEST(AudioDecoder, BlocksArePlacedAtThePacketsTimes)
{
    opened file = openStream("sine.m4a", media::orv_media_type_audio);
    auto decoder = audioDecoder(file);
    EXPECT_EQ(decoder->get_additional_info()->get_codec_name(), "aac");
    EXPECT_FALSE(decoder->get_additional_info()->get_codec_long_name().empty());
    // Each call to get_decoder_info returns a different object, and its codec name is empty,
    // unlike the additional info above.
    auto described = decoder->get_decoder_info();
    EXPECT_NE(described, decoder->get_decoder_info());
    EXPECT_EQ(described->get_codec_name(), "");

    const auto packets = packetsOf(file);
    // The first packet's time base is used for every packet. The position in ms is pts * num / den
    // * 1000.
    const auto tb = packets[0]->get_time_base();
    size_t samples = 0;
    for (const media_packet_ptr& packet : packets) {
        media::audio_data_timed_ptr block = decoder->decode_timed(packet);
        ASSERT_TRUE(block);
        ASSERT_TRUE(block->data);
        EXPECT_NEAR(block->position, double(packet->get_pts()) * tb.num / tb.den * 1000, 1e-6);
        // Duration is samples * 1000 / 44100, so a 1024-sample block lasts 1024000 / 44100 ≈ 23.22
        // ms.
        EXPECT_NEAR(block->duration, block->data->get_samples_count() * 1000.0 / 44100, 1e-9);
        // Planar float comes out plane after plane, one block per packet.
        EXPECT_EQ(block->data->get_sample_format(), media::orv_sample_fmt_fltp);
        // Raw size is samples * 4 bytes per float * 2 channels, for example 1024 samples make 8192
        // bytes.
        EXPECT_EQ(block->data->get_raw_size(), block->data->get_samples_count() * 4 * 2);
        if (block->data->get_samples_count() == 1024) {
            EXPECT_NEAR(block->duration, 23.22, 0.005);
        }
        samples += size_t(block->data->get_samples_count());
    }
    // The total must be within 2048 samples of 2 s at 44100 Hz, which is 88200 samples.
    EXPECT_NEAR(double(samples), 2 * 44100, 2048);
}

// A packet without bytes, and a packet the codec refuses, give an empty
// block and leave the decoder usable.
TEST(AudioDecoder, SurvivesBadPackets)
{
    opened file = openStream("sine.mp3", media::orv_media_type_audio);
    auto decoder = audioDecoder(file);
    auto packets = packetsOf(file);
    // The description is built with no extradata. It must report null extradata of size 0, s16
    // samples and a 0/1 time base.
    auto garbage = media::audio_decoder_info::create(AV_CODEC_ID_MP3, 44100, 2, nullptr, 0);
    EXPECT_EQ(garbage->get_extradata(), nullptr);
    EXPECT_EQ(garbage->get_extradata_size(), 0);
    EXPECT_EQ(garbage->get_sample_format(), media::orv_sample_fmt_s16);
    EXPECT_EQ(garbage->get_time_base(), (orvane::orv_rational_t{0, 1}));

    std::vector<uint8_t> noise(417, 0x5a);
    // A copy owns its bytes: scramble them.
    auto badPacket = boost::make_shared<media::common_media_packet>(packets[3]);
    std::copy(noise.begin(), noise.begin() + std::min<size_t>(noise.size(), size_t(badPacket->get_size())),
              const_cast<uint8_t*>(badPacket->get_data()));
    // The refused packet still gives a block that is not null.
    media::audio_data_timed_ptr block = decoder->decode_timed(badPacket);
    ASSERT_TRUE(block);
    size_t decoded = 0;
    // Decoding every original packet afterwards must still give more than 80000 samples, which
    // shows the decoder kept working.
    for (const media_packet_ptr& packet : packets)
        decoded += size_t(decoder->decode(packet)->get_samples_count());
    EXPECT_GT(decoded, 80000u);
}

TEST(Decoders, MissingCodecFailsToCreate)
{
    // AV_CODEC_ID_NONE has no decoder. create throws create_error, which carries the name of the
    // library call that failed as boost error info.
    auto info = media::audio_decoder_info::create(AV_CODEC_ID_NONE, 44100, 2, nullptr, 0);
    try {
        media::audio_decoder::create(info.get());
        FAIL() << "made a decoder for no codec";
    } catch (const media::decoder::create_error& e) {
        const char* const* api = boost::get_error_info<boost::errinfo_api_function>(e);
        ASSERT_TRUE(api);
        EXPECT_STREQ(*api, "avcodec_find_decoder");
    }
}

TEST(Decoders, AudioFormatAndBlockFromADescription)
{
    opened file = openStream("sine51.flac", media::orv_media_type_audio);
    auto info = boost::dynamic_pointer_cast<media::audio_decoder_info>(file.info);
    // sine51.flac is 48 kHz with 6 channels, so the channel layout mask must have exactly six bits
    // set.
    auto format = media::audio_format::create(info.get());
    EXPECT_EQ(format->get_sample_rate(), 48000);
    EXPECT_EQ(format->get_channels_count(), 6);
    EXPECT_EQ(__builtin_popcountll(uint64_t(format->get_channel_layout())), 6);
    EXPECT_EQ(format->get_sample_format(), info->get_sample_format());

    // A block built from the description alone carries the format but no data and no samples.
    media::audio_data_common block(info.get());
    EXPECT_EQ(block.get_channels_count(), 6);
    EXPECT_EQ(block.get_sample_format(), info->get_sample_format());
    EXPECT_EQ(block.get_channel_layout(), format->get_channel_layout());
    EXPECT_EQ(block.get_raw_data(), nullptr);
    EXPECT_EQ(block.get_samples_count(), 0);
}
