/*
 * Checks an RGB24-to-YUV420P picture converter against FFmpeg itself. The ffmpeg command-line
 * tool, run as a child process, makes a 1280x720 test pattern and also gives a reference
 * conversion, and a direct sws_scale call gives a second reference. The converter is built by a
 * creator from source and destination geometry, formats and scaler flags, and its convert takes
 * and returns shared video data. Further tests cover pooled, reference-counted results, refusal of
 * frames that do not match the configured source, and the error raised when the scaler cannot be
 * set up.
 */
#include "ffmpeg/ORVFFPictureConvert.h"
#include "support/run_process.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace media = orvane::media;
using framory::test::runProcess;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

// A packed RGB24 frame whose bytes come from `rgb` (width*height*3).
media::video_data_ptr rgbFrame(const std::string& rgb)
{
    auto picture = media::orv_create_picture(AV_PIX_FMT_RGB24, width, height);
    // A single memcpy can fill the frame only because the first plane holds packed rows of width*3
    // bytes with no padding, 2764800 bytes here.
    std::memcpy(picture->data[0], rgb.data(), rgb.size());
    return boost::make_shared<media::ff_video_data>(picture, width, height, AV_PIX_FMT_RGB24);
}

std::string testPattern()
{
    // Raw rgb24 on stdout gives width*height*3 bytes with no header, one frame of testsrc2.
    auto r = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=1",
                         "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    return r.output;
}

} // namespace

TEST(PictureConvert, RgbToYuv420MatchesTheScalerOfTheCli)
{
    const std::string rgb = testPattern();
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    // -sws_flags bilinear matches the flag given to the creator below, so both sides use the same
    // filter.
    auto peer = runProcess({"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "1280x720",
                            "-i", "-", "-sws_flags", "bilinear", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"},
                           rgb);
    ASSERT_EQ(peer.exitCode, 0) << peer.errors;

    auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, width, height,
                                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR);
    auto yuv = convert->convert(rgbFrame(rgb));
    EXPECT_EQ(yuv->get_width(), width);
    EXPECT_EQ(yuv->get_height(), height);
    EXPECT_EQ(yuv->get_pixel_format(), 0);
    ASSERT_EQ(peer.output.size(), size_t(yuv->get_data_size()));
    // The picture is packed (alignment 1), so its bytes compare as one block.
    int worst = 0;
    for (size_t i = 0; i < peer.output.size(); ++i)
        worst = std::max(worst, std::abs(int(yuv->get_data()[i]) - int(uint8_t(peer.output[i]))));
    EXPECT_LE(worst, 1);
}

// The conversion is sliced across threads; each slice must give the bytes
// one sws_scale call over the whole picture gives, or renders would change.
TEST(PictureConvert, SlicedConversionGivesTheBytesOfOneScalerCall)
{
    const std::string rgb = testPattern();
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    const media::video_data_ptr source = rgbFrame(rgb);
    for (const int flags : {SWS_BILINEAR, SWS_BICUBIC}) {
        SwsContext* single = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, flags,
                                            nullptr, nullptr, nullptr);
        ASSERT_TRUE(single);
        auto expected = media::orv_create_picture(AV_PIX_FMT_YUV420P, width, height);
        // Packed RGB24 has one plane, so the other plane pointers and strides stay null and zero.
        const uint8_t* planes[4] = {source->get_plane(0), nullptr, nullptr, nullptr};
        const int strides[4] = {source->get_line_size(0), 0, 0, 0};
        // sws_scale returns the number of output rows written, which is height when the whole
        // picture is done.
        EXPECT_EQ(sws_scale(single, planes, strides, 0, height, expected->data, expected->linesize), height);
        sws_freeContext(single);

        auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, width, height,
                                                              AV_PIX_FMT_YUV420P, flags);
        auto yuv = convert->convert(source);
        // YUV420P at 1280x720 is 921600 luma bytes plus two 230400-byte chroma planes, 1382400 in
        // all.
        ASSERT_EQ(yuv->get_data_size(), width * height * 3 / 2);
        // memcmp over the whole block relies on the expected picture's planes sitting back to back
        // like the result's.
        EXPECT_EQ(std::memcmp(yuv->get_data(), expected->data[0], size_t(yuv->get_data_size())), 0)
            << "flags " << flags;
    }
}

// Results are reference-counted pictures from a pool: one still held is
// never written over by the next conversion, and one let go is reused.
TEST(PictureConvert, AHeldResultKeepsItsPictureAndAReleasedOneIsReused)
{
    auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, width, height,
                                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR);
    // All-zero RGB is black; its first luma byte becomes the reference for later frames.
    auto first = convert->convert(rgbFrame(std::string(width * height * 3, '\0')));
    const uint8_t blackLuma = first->get_plane(0)[0];
    auto second = convert->convert(rgbFrame(std::string(width * height * 3, '\xff')));
    // A second conversion made while the first result is held must land in a different buffer.
    EXPECT_NE(first->get_data(), second->get_data());
    EXPECT_EQ(first->get_plane(0)[0], blackLuma);
    EXPECT_GT(second->get_plane(0)[0], blackLuma);
    const auto* pooled = dynamic_cast<const media::ff_video_data*>(second.get());
    ASSERT_TRUE(pooled);
    // buf[0] being set means the AVFrame holds its data through an FFmpeg buffer reference.
    ASSERT_TRUE(pooled->av_frame()->buf[0]) << "an encoder takes it by reference";

    const uint8_t* released = first->get_data();
    first.reset();
    auto third = convert->convert(rgbFrame(std::string(width * height * 3, '\0')));
    // The pool hands back the buffer freed by first.reset(), and the new conversion writes black
    // into it again.
    EXPECT_EQ(third->get_data(), released);
    EXPECT_EQ(third->get_plane(0)[0], blackLuma);
}

TEST(PictureConvert, FrameOfAnotherGeometryIsRefused)
{
    auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, 320, 180,
                                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR);
    // Each entry departs from the configured 1280x720 RGB24 source on one point: width and height,
    // height alone, or pixel format alone.
    const struct {
        int w, h;
        AVPixelFormat format;
    } wrong[] = {{640, 360, AV_PIX_FMT_RGB24}, {width, 360, AV_PIX_FMT_RGB24}, {width, height, AV_PIX_FMT_GRAY8}};
    for (const auto& w : wrong) {
        auto frame = boost::make_shared<media::ff_video_data>(media::orv_create_picture(w.format, w.w, w.h), w.w,
                                                              w.h, w.format);
        EXPECT_THROW(convert->convert(frame), orvane::errors::invalid_argument) << w.w << 'x' << w.h;
    }
}

TEST(PictureConvert, RefusedGeometryThrowsAtCreation)
{
    // A negative destination width and a zero source width.
    const struct {
        int srcW, dstW;
    } refused[] = {{64, -2}, {0, 64}};
    for (const auto& r : refused) {
        try {
            media::picture_convert_creator::create(r.srcW, 48, AV_PIX_FMT_RGB24, r.dstW, 48, AV_PIX_FMT_YUV420P,
                                                   SWS_BILINEAR);
            // Only picture_convert::error is caught, so an exception of any other type also fails
            // the test.
            ADD_FAILURE() << "no exception for " << r.srcW << " to " << r.dstW;
        } catch (const media::picture_convert::error& e) {
            // The message is generic; the failing FFmpeg call is carried in boost error info
            // instead.
            EXPECT_STREQ(e.what(), "orvane sdk error");
            ASSERT_NE(boost::get_error_info<boost::errinfo_api_function>(e), nullptr);
            EXPECT_STREQ(*boost::get_error_info<boost::errinfo_api_function>(e), "sws_init_context");
        }
    }
}
