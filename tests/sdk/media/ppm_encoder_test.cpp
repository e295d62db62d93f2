/*
 * Checks the PPM encoder, which turns one RGB24 frame into one packet holding a binary PPM image:
 * a text header with magic, width, height and 255, then the pixel rows without their padding. The
 * width, height and format settings replace the frame's values. Frames too small for the settings,
 * frames not in RGB24 and null frames are refused. The last test writes two images through the
 * "orvane/ppm" muxer and reads them back with the ffmpeg tool.
 */
#include "media/ORVPPMFile.h"
#include "support/encode_fixtures.h"
#include "orvane/media/media_muxer.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace media = orvane::media;
using orvane::media_settings;

namespace {

// A packed RGB24 frame of `width` x `height` with `lineSize` bytes per row;
// pixel byte i of row y is y * 16 + i, padding bytes are 0xEE.
media::video_data_ptr rgbFrame(int width, int height, int lineSize)
{
    auto picture = media::orv_create_picture(AV_PIX_FMT_RGB24, lineSize / 3 + 1, height);
    // The row stride is set to the requested lineSize, so a frame can carry padding. For example,
    // a stride of 12 for 2 pixels gives 6 data bytes and 6 padding bytes per row.
    picture->linesize[0] = lineSize;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < lineSize; ++i)
            picture->data[0][y * lineSize + i] = i < width * 3 ? static_cast<uint8_t>(y * 16 + i) : 0xEE;
    return boost::make_shared<media::ff_video_data>(picture, width, height, AV_PIX_FMT_RGB24);
}

// Sends one frame and expects exactly one packet followed by none, then returns the packet's
// bytes.
std::string encode(media::ppm_encoder_impl& encoder, const media::video_data_ptr& frame)
{
    encoder.send_video(media::video_encoder_queue::frame_ptr(frame));
    auto packet = encoder.receive_packet();
    EXPECT_TRUE(packet);
    EXPECT_FALSE(encoder.receive_packet());
    if (!packet)
        return {};
    EXPECT_EQ(packet->get_media_type(), media::orv_media_type_video);
    return std::string(reinterpret_cast<const char*>(packet->get_data()), packet->get_size());
}

// The expected pixel bytes without padding, built by the same formula rgbFrame uses for data
// bytes.
std::string pixels(int width, int height)
{
    std::string bytes;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i)
            bytes += static_cast<char>(y * 16 + i);
    return bytes;
}

} // namespace

TEST(PpmEncoder, TwoByTwoFrameIsTwentyThreeBytes)
{
    media::ppm_encoder_impl encoder;
    // The header "P6\n2 2\n255\n" is 11 bytes, plus 2 * 2 * 3 = 12 pixel bytes, making 23.
    EXPECT_EQ(encode(encoder, rgbFrame(2, 2, 6)), "P6\n2 2\n255\n" + pixels(2, 2));
}

TEST(PpmEncoder, SettingsOverrideTheFrame)
{
    struct setting_case {
        const char* key;
        int value;
        std::string expected;
    };
    const std::string row0 = pixels(2, 1);
    // Width 1 keeps the first 3 bytes of each row: bytes 0..2 of row 0 and bytes 6..8 of row 1.
    // Format 5 changes only the magic to P5, while all the RGB bytes stay. Height 1 keeps only row
    // 0.
    for (const auto& c : {setting_case{"width", 1, "P6\n1 2\n255\n" + row0.substr(0, 3) + pixels(2, 2).substr(6, 3)},
                          setting_case{"format", 5, "P5\n2 2\n255\n" + pixels(2, 2)},
                          setting_case{"height", 1, "P6\n2 1\n255\n" + row0}}) {
        media::ppm_encoder_impl encoder(media_settings::create<int>(c.key, c.value));
        EXPECT_EQ(encode(encoder, rgbFrame(2, 2, 6)), c.expected) << c.key;
    }
    // A setting that is not an integer throws as soon as the encoder is constructed.
    EXPECT_THROW(media::ppm_encoder_impl(media_settings::create("width", "wide")), boost::bad_lexical_cast);
}

TEST(PpmEncoder, RowPaddingIsLeftOut)
{
    media::ppm_encoder_impl encoder;
    // With a stride of 12, each 2-pixel row carries 6 padding bytes (0xEE), and none of them reach
    // the packet.
    EXPECT_EQ(encode(encoder, rgbFrame(2, 3, 12)), "P6\n2 3\n255\n" + pixels(2, 3));
}

TEST(PpmEncoder, ReusedBufferGivesEachPacketItsOwnSize)
{
    media::ppm_encoder_impl encoder;
    // After a 1000 x 1000 frame, the 10 x 10 packet must be its 13-byte header plus 300 pixel
    // bytes, not the earlier, larger size.
    encode(encoder, rgbFrame(1000, 1000, 3000));
    const std::string small = encode(encoder, rgbFrame(10, 10, 30));
    EXPECT_EQ(small, "P6\n10 10\n255\n" + pixels(10, 10));
}

TEST(PpmEncoder, NeverReadsPastTheFrame)
{
    // Settings larger than the frame, and a frame of one byte per pixel.
    media::ppm_encoder_impl wide(media_settings::create<int>("width", 3));
    // A width or height setting larger than the frame would read past its rows, so send_video
    // throws invalid_argument.
    EXPECT_THROW(wide.send_video(media::video_encoder_queue::frame_ptr(rgbFrame(2, 2, 6))),
                 orvane::errors::invalid_argument);
    media::ppm_encoder_impl tall(media_settings::create<int>("height", 3));
    EXPECT_THROW(tall.send_video(media::video_encoder_queue::frame_ptr(rgbFrame(2, 2, 6))),
                 orvane::errors::invalid_argument);
    media::ppm_encoder_impl encoder;
    // A YUV frame is not RGB24 and is refused.
    EXPECT_THROW(encoder.send_video(media::video_encoder_queue::frame_ptr(framory::test::yuvFrame(4, 4, 0))),
                 orvane::errors::invalid_argument);
    EXPECT_THROW(encoder.send_video(media::video_encoder_queue::frame_ptr()), orvane::errors::invalid_pointer);
    // A null timed block is ignored.
    encoder.send_video(media::video_encoder_queue::timed_frame_ptr());
    EXPECT_FALSE(encoder.receive_packet());
}

TEST(PpmEncoder, RawFileOfImagesReadsBackThroughFFmpeg)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("frames.ppm");
    auto encoder = media::video_encoder_creator::create("orvane/ppm");
    auto muxer = media::media_muxer_creator::create("orvane/ppm", path);
    muxer->open();
    for (int i = 0; i < 2; ++i) {
        encoder->send_video(media::video_encoder_queue::frame_ptr(rgbFrame(4, 2, 12)));
        muxer->write_packet(encoder->receive_packet(), 0);
    }
    muxer->close();

    // ffmpeg reads the file as concatenated PPM images (ppm_pipe) and prints raw rgb24, which must
    // equal both frames' pixels in order.
    auto decoded = framory::test::runProcess(
        {"ffmpeg", "-v", "error", "-f", "ppm_pipe", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    EXPECT_EQ(decoded.output, pixels(4, 2) + pixels(4, 2));
}
