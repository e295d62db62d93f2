/*
 * Tests the video format value type and the FFmpeg-backed video data: default pixel aspect, the
 * plane layout of pictures made by orv_create_picture, the error raised when allocation is
 * refused, deep copies of padded decoder frames, and the padding kept by the buffer helpers.
 * Pictures from orv_create_picture are packed into one buffer with no row padding. Plane pointers
 * and data size therefore follow directly from width, height and format.
 */
#include "ffmpeg/ORVAllocator.h"
#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/video_format.h"
#include "orvane/errors.h"

#include <boost/make_shared.hpp>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <cstring>

namespace media = orvane::media;

TEST(VideoFormat, KeepsSizeFormatAndAspect)
{
    auto square = media::video_format::create(640, 480, AV_PIX_FMT_RGB24);
    // Without an aspect argument, create gives square pixels.
    EXPECT_EQ(square->get_pix_aspect_ratio(), (orvane::orv_rational_t{1, 1}));
    auto wide = media::video_format::create(720, 576, AV_PIX_FMT_YUV420P, {16, 15});
    auto copy = wide->duplicate();
    EXPECT_EQ(copy->get_width(), 720);
    EXPECT_EQ(copy->get_height(), 576);
    EXPECT_EQ(copy->get_pix_fmt(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(copy->get_pix_aspect_ratio(), (orvane::orv_rational_t{16, 15}));
}

TEST(VideoPicture, PackedPlanesWithoutRowPadding)
{
    media::ff_video_data frame(media::orv_create_picture(AV_PIX_FMT_YUV420P, 64, 48), 64, 48, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(frame.get_line_size(0), 64);
    EXPECT_EQ(frame.get_line_size(1), 32);
    EXPECT_EQ(frame.get_line_size(2), 32);
    // 64*48 luma bytes plus two 32*24 chroma planes: 3072 + 768 + 768 = 4608.
    EXPECT_EQ(frame.get_data_size(), 4608);
    EXPECT_EQ(frame.get_planes_count(), 4);
    // One buffer holds the three planes back to back.
    EXPECT_EQ(frame.get_plane(1), frame.get_plane(0) + 64 * 48);
    EXPECT_EQ(frame.get_plane(2), frame.get_plane(1) + 32 * 24);
    EXPECT_EQ(frame.get_data(), frame.get_plane(0));
}

TEST(VideoPicture, RefusedGeometryThrowsUnexpected)
{
    try {
        // A negative width makes av_image_alloc fail, which comes out as errors::unexpected
        // carrying the API name and an errno.
        media::orv_create_picture(AV_PIX_FMT_YUV420P, -4, 48);
        FAIL() << "no exception";
    } catch (const orvane::errors::unexpected& e) {
        ASSERT_NE(boost::get_error_info<boost::errinfo_api_function>(e), nullptr);
        EXPECT_STREQ(*boost::get_error_info<boost::errinfo_api_function>(e), "av_image_alloc");
        EXPECT_NE(boost::get_error_info<boost::errinfo_errno>(e), nullptr);
    }
}

TEST(VideoPicture, DuplicateIsADeepCopy)
{
    auto frame = media::orv_create_decoded_frame();
    // A decoder-like frame with padded rows (line size 96 for width 64).
    frame->width = 64;
    frame->height = 48;
    frame->format = AV_PIX_FMT_YUV420P;
    // Alignment 32 lets FFmpeg pad rows, so this source's line sizes can exceed the plane widths.
    ASSERT_GE(av_frame_get_buffer(frame.get(), 32), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], 10 + plane, static_cast<size_t>(frame->linesize[plane]) * (plane ? 24 : 48));
    media::video_data_ptr source = boost::make_shared<media::ff_video_data>(frame, 64, 48, AV_PIX_FMT_YUV420P);

    auto copy = source->duplicate();
    auto viaCtor = boost::make_shared<media::ff_video_data>(source);
    for (const auto& c : {copy, media::video_data_ptr(viaCtor)}) {
        EXPECT_EQ(c->get_width(), 64);
        EXPECT_EQ(c->get_height(), 48);
        EXPECT_EQ(c->get_pixel_format(), AV_PIX_FMT_YUV420P);
        EXPECT_EQ(c->get_data_size(), 4608);
        EXPECT_NE(c->get_data(), source->get_data());
        // The copy is packed: its luma line size equals the width, unlike the source's.
        EXPECT_EQ(c->get_line_size(0), 64);
        // Rows are compared one by one at each picture's own stride, since the strides differ;
        // only the visible width is checked.
        for (int plane = 0; plane < 3; ++plane)
            for (int row = 0; row < (plane ? 24 : 48); ++row)
                ASSERT_EQ(0, std::memcmp(c->get_plane(plane) + row * c->get_line_size(plane),
                                         source->get_plane(plane) + row * source->get_line_size(plane),
                                         plane ? 32 : 64));
    }
    copy->get_plane(0)[0] = 99;
    // Writing to the copy leaves the source unchanged, so no buffer is shared.
    EXPECT_EQ(source->get_plane(0)[0], 10);
}

TEST(FFmpegBuffers, AllocZeroesThePadding)
{
    const uint8_t source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // out starts as a non-null value pointing at itself, so each check that a call nulls it has
    // something to detect.
    uint8_t* out = reinterpret_cast<uint8_t*>(&out);
    // A null source or a zero size yields a null buffer instead of an allocation.
    orvane::ff_alloc_and_copy(&out, nullptr, 10, 8);
    EXPECT_EQ(out, nullptr);
    orvane::ff_alloc_and_copy(&out, source, 0, 8);
    EXPECT_EQ(out, nullptr);

    orvane::ff_alloc_and_copy(&out, source, 10, 8);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(0, std::memcmp(out, source, 10));
    // The 8 padding bytes after the 10 copied ones are zero.
    for (int i = 10; i < 18; ++i)
        EXPECT_EQ(out[i], 0) << i;
    orvane::ff_free(&out);
    EXPECT_EQ(out, nullptr);
    // Freeing an already nulled pointer leaves it null.
    orvane::ff_free(&out);
    EXPECT_EQ(out, nullptr);

    // A null output pointer throws rather than being written through.
    EXPECT_THROW(orvane::ff_alloc(nullptr, 10, 8), orvane::errors::invalid_pointer);
}
