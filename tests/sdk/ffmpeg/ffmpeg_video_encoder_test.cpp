/*
 * Checks the FFmpeg video encoder. It covers how settings configure its AVCodecContext at
 * construction, which bad settings throw which errors, and what a drain yields. It also covers how
 * frames timed in milliseconds become packets whose timestamps are frame ticks. A null timed frame
 * is the drain signal, and after it the codec has ended. The helpers read the context through
 * get_private_data and collect packets until receive_packet returns nothing. encodedPts runs a
 * whole encode and returns the sorted pts for comparison with 0 to count - 1.
 */
#include "ffmpeg/ORVFFMPEGVideoEncoder.h"
#include "support/encode_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace media = orvane::media;
using framory::test::timed;
using framory::test::videoSettings;
using framory::test::yuvFrame;

namespace {

const AVCodecContext& contextOf(media::ffmpeg_video_encoder& encoder)
{
    return *static_cast<const AVCodecContext*>(encoder.get_private_data());
}

// Takes every packet ready now, leaving none for the next call.
std::vector<media::media_packet_ptr> takePackets(media::ffmpeg_video_encoder& encoder)
{
    std::vector<media::media_packet_ptr> packets;
    while (auto packet = encoder.receive_packet())
        packets.push_back(packet);
    return packets;
}

// Sends `count` frames at the positions a source of `fps` gives them
// (k x 1000 / fps ms), drains, and returns every packet's pts, sorted.
std::vector<int64_t> encodedPts(const orvane::media_settings::ptr& settings, double fps, int count)
{
    media::ffmpeg_video_encoder encoder(settings);
    encoder.open();
    for (int k = 0; k < count; ++k)
        encoder.send_video(timed(yuvFrame(64, 48, k), 1000 / fps, k * 1000 / fps));
    // A null frame drains the encoder so that every held frame comes out.
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    std::vector<int64_t> pts;
    for (const auto& packet : takePackets(encoder))
        pts.push_back(packet->get_pts());
    // Packets come in decoding order, so the pts values are sorted before comparing.
    std::sort(pts.begin(), pts.end());
    return pts;
}

// The expected ticks 0, 1, …, count - 1: one tick per frame in a 1/fps time base.
std::vector<int64_t> zeroTo(int count)
{
    std::vector<int64_t> ticks(count);
    for (int k = 0; k < count; ++k)
        ticks[k] = k;
    return ticks;
}

} // namespace

TEST(FFmpegVideoEncoder, SettingsConfigureTheContext)
{
    auto settings = videoSettings("libx264", 1280, 720, 25);
    // qmin and qmax are plain keys, read at construction.
    settings->set_param("qmin", 3)->set_param("qmax", 40);
    media::ffmpeg_video_encoder encoder(settings);
    const AVCodecContext& c = contextOf(encoder);
    EXPECT_EQ(c.codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    // The time base is 1/fps: 25 fps gives 1/25.
    EXPECT_EQ(c.time_base.num, 1);
    EXPECT_EQ(c.time_base.den, 25);
    // Without video-pixfmt the pixel format is YUV420P.
    EXPECT_EQ(c.pix_fmt, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(c.qmin, 3);
    EXPECT_EQ(c.qmax, 40);
    // With no bitrate key, bit_rate stays 0.
    EXPECT_EQ(c.bit_rate, 0);

    settings->set_param("video-pixfmt", "PIX_FMT_YUVJ420P");
    // A new encoder is built because settings are read at construction. The temporary lives to the
    // end of the expression, long enough for pix_fmt to be read.
    EXPECT_EQ(contextOf(*std::make_unique<media::ffmpeg_video_encoder>(settings)).pix_fmt, AV_PIX_FMT_YUVJ420P);
}

TEST(FFmpegVideoEncoder, BadSettingsThrowTheirOwnErrors)
{
    try {
        media::ffmpeg_video_encoder encoder(videoSettings("no-such-codec", 64, 48, 25));
        FAIL();
    } catch (const media::video_encoder_queue::error& e) {
        EXPECT_STREQ(e.what(), "video encoder: could't find codec");
    }
    EXPECT_THROW(media::ffmpeg_video_encoder(nullptr), media::video_encoder_queue::error);

    // Width and height are given, but no frame rate.
    auto noRate = orvane::media_settings::create("video-codec", "libx264");
    noRate->set_param("width", 64)->set_param("height", 48);
    // The missing rate comes out as a lexical-cast error from the constructor.
    EXPECT_THROW(media::ffmpeg_video_encoder{noRate}, boost::bad_lexical_cast);
    auto lowerCase = videoSettings("libx264", 64, 48, 25);
    lowerCase->set_param("video-pixfmt", "pix_fmt_yuv420p");
    // Pixel format names are matched case-sensitively, and an unknown name throws not_implemented.
    EXPECT_THROW(media::ffmpeg_video_encoder{lowerCase}, orvane::errors::not_implemented);
}

TEST(FFmpegVideoEncoder, BitrateReplacesAPassThroughRate)
{
    auto settings = videoSettings("mpeg2video", 64, 48, 25);
    // The pass-through b option alone leaves bit_rate at 0.
    settings->set_param("ffmpeg/video/b[int]", 500000);
    EXPECT_EQ(contextOf(*std::make_unique<media::ffmpeg_video_encoder>(settings)).bit_rate, 0);
    // With the bitrate key, the context takes 800000.
    settings->set_param("bitrate", 800000);
    EXPECT_EQ(contextOf(*std::make_unique<media::ffmpeg_video_encoder>(settings)).bit_rate, 800000);
}

TEST(FFmpegVideoEncoder, FrameOfAnotherGeometryIsRefused)
{
    media::ffmpeg_video_encoder encoder(videoSettings("mpeg2video", 64, 48, 25));
    encoder.open();
    try {
        // A 32-wide frame sent to a 64x48 encoder is refused with the encoder's error.
        encoder.send_video(timed(yuvFrame(32, 48, 0), 40, 0));
        FAIL();
    } catch (const media::video_encoder_queue::error& e) {
        EXPECT_STREQ(e.what(), "video encoder: invalid video format");
    }
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    // The refused frame never entered the codec, so the drain yields nothing.
    EXPECT_TRUE(takePackets(encoder).empty());
}

TEST(FFmpegVideoEncoder, DrainYieldsEveryHeldPacketOnce)
{
    // x264 holds frames back for its lookahead and B-frames.
    media::ffmpeg_video_encoder encoder(videoSettings("libx264", 64, 48, 25));
    encoder.open();
    size_t before = 0;
    for (int k = 0; k < 12; ++k) {
        encoder.send_video(timed(yuvFrame(64, 48, k), 40, k * 40.0));
        before += takePackets(encoder).size();
    }
    // Fewer than 12 packets arrive before the drain, because x264 holds frames back.
    EXPECT_LT(before, 12u);
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    const auto drained = takePackets(encoder);
    // The packets from before and from the drain together count each frame exactly once.
    EXPECT_EQ(before + drained.size(), 12u);
    for (size_t i = 1; i < drained.size(); ++i)
        EXPECT_LT(drained[i - 1]->get_dts(), drained[i]->get_dts());
    // Each lasts one frame, the last one too: without it mp4 cuts the last picture.
    for (const auto& packet : drained)
        EXPECT_EQ(packet->get_duration(), 1);
    ASSERT_FALSE(drained.empty());
    EXPECT_EQ(drained.back()->get_media_type(), media::orv_media_type_video);
    // The time base matches the frame rate, so a duration of 1 is one frame.
    EXPECT_EQ(drained.back()->get_time_base(), (orvane::orv_rational_t{1, 25}));

    // After the drain the codec has ended: neither a second drain nor a frame yields anything.
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    encoder.send_video(timed(yuvFrame(64, 48, 0), 40, 480));
    // Neither the second drain nor the frame sent after the end produces a packet.
    EXPECT_FALSE(encoder.receive_packet());
}

TEST(FFmpegVideoEncoder, PositionsBecomeRoundedFrameTicks)
{
    // 1999.9 ms at 25 fps is frame 50 (1999 / 40 = 49.975).
    media::ffmpeg_video_encoder encoder(videoSettings("mpeg2video", 64, 48, 25));
    encoder.open();
    encoder.send_video(timed(yuvFrame(64, 48, 0), 40, 1999.9));
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    auto packet = encoder.receive_packet();
    ASSERT_TRUE(packet);
    // The position is rounded, not truncated: truncation would give 49.
    EXPECT_EQ(packet->get_pts(), 50);

    // Frame durations that are not whole milliseconds never give two frames one tick.
    for (double fps : {24.0, 30.0, 29.97})
        EXPECT_EQ(encodedPts(videoSettings("mpeg2video", 64, 48, fps), fps, 30), zeroTo(30)) << fps;
}

TEST(FFmpegVideoEncoder, ReportsItsRateWhenDestroyed)
{
    framory::test::LogCapture log(orvane::orv_log_info);
    { media::ffmpeg_video_encoder unused(videoSettings("mpeg2video", 64, 48, 25)); }
    // The encoder never opened or encoded, so both totals are 0 when destruction logs its summary.
    const std::string text = log.text();
    EXPECT_NE(text.find("[ffmpeg video encoder] : close"), std::string::npos) << text;
    EXPECT_NE(text.find("[ffmpeg video encoder] : total time: 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ffmpeg video encoder] : total fps: 0\n"), std::string::npos) << text;
}
