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
    std::memcpy(picture->data[0], rgb.data(), rgb.size());
    return boost::make_shared<media::ff_video_data>(picture, width, height, AV_PIX_FMT_RGB24);
}

std::string testPattern()
{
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

TEST(PictureConvert, EveryResultSharesTheDestinationPicture)
{
    auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, width, height,
                                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR);
    auto first = convert->convert(rgbFrame(std::string(width * height * 3, '\0')));
    const uint8_t blackLuma = first->get_plane(0)[0];
    auto second = convert->convert(rgbFrame(std::string(width * height * 3, '\xff')));
    EXPECT_EQ(first->get_data(), second->get_data());
    EXPECT_EQ(first->get_plane(0)[0], second->get_plane(0)[0]);
    EXPECT_GT(second->get_plane(0)[0], blackLuma);
}

TEST(PictureConvert, FrameOfAnotherGeometryIsRefused)
{
    auto convert = media::picture_convert_creator::create(width, height, AV_PIX_FMT_RGB24, 320, 180,
                                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR);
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
    // The destination picture fails first, with its own error.
    EXPECT_THROW(media::picture_convert_creator::create(64, 48, AV_PIX_FMT_RGB24, -2, 48, AV_PIX_FMT_YUV420P,
                                                        SWS_BILINEAR),
                 orvane::errors::unexpected);
    try {
        media::picture_convert_creator::create(0, 48, AV_PIX_FMT_RGB24, 64, 48, AV_PIX_FMT_YUV420P, SWS_BILINEAR);
        FAIL() << "no exception";
    } catch (const media::picture_convert::error& e) {
        EXPECT_STREQ(e.what(), "orvane sdk error");
        ASSERT_NE(boost::get_error_info<boost::errinfo_api_function>(e), nullptr);
        EXPECT_STREQ(*boost::get_error_info<boost::errinfo_api_function>(e), "sws_getContext");
    }
}
