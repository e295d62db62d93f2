/*
 * Allocates and frees the AVFrames behind video frames and wraps them as the SDK's video_data.
 * Pictures the SDK allocates keep all their planes in one av_image_alloc block and use a deleter
 * that frees that block, while decoder frames use one that only frees the frame.
 * ff_video_data_impl serves plane pointers and line sizes from its shared frame. The deep-copy
 * constructors build a new packed picture and fill it with av_image_copy.
 */
#include "ffmpeg/ORVFFVideoData.h"

#include "ffmpeg/ORVFFUtils.h"
#include "orvane/errors.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <boost/make_shared.hpp>

namespace orvane::media {

namespace {
// FFmpeg's eight data pointers; the last seven planes are unused by formats
// with fewer planes and stay null.
constexpr int frameDataPointers = AV_NUM_DATA_POINTERS;
// Every wrapper reports this many planes unless set_planes_count changes it, as a deep copy does.
constexpr int framePlanesCount = 4;

int packedSize(orv_pixel_format_t pix_fmt, int width, int height)
{
    // Alignment 1 counts packed bytes only: YUV420P at 2x2 gives 4 + 1 + 1 = 6.
    return av_image_get_buffer_size(static_cast<AVPixelFormat>(pix_fmt), width, height, 1);
}
} // namespace

void details::_AVPictureDestroy::operator()(AVFrame* frame) const
{
    if (!frame)
        return;
    // av_image_alloc puts every plane in the block at data[0], so one av_freep releases them all;
    // the other pointers are then cleared before the frame itself is freed.
    if (frame->data[0])
        av_freep(&frame->data[0]);
    for (int i = 0; i < frameDataPointers; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    av_frame_free(&frame);
}

void details::_AVFrameDestroy::operator()(AVFrame* frame) const
{
    if (frame)
        av_frame_free(&frame);
}

AVFramePtr orv_create_picture(orv_pixel_format_t pix_fmt, int width, int height)
{
    // The frame gets its picture deleter before av_image_alloc runs, so a throw still frees it,
    // and data[0] stays null in that case.
    AVFramePtr frame(ffmpeg::alloc_frame().release(), details::_AVPictureDestroy());
    const int rc = av_image_alloc(frame->data, frame->linesize, width, height,
                                  static_cast<AVPixelFormat>(pix_fmt), 1);
    if (rc < 0)
        BOOST_THROW_EXCEPTION(errors::unexpected() << boost::errinfo_errno(-rc)
                                                   << boost::errinfo_api_function("av_image_alloc"));
    frame->width = width;
    frame->height = height;
    frame->format = pix_fmt;
    return frame;
}

AVFramePtr orv_create_decoded_frame()
{
    return AVFramePtr(ffmpeg::alloc_frame().release(), details::_AVFrameDestroy());
}

ff_video_data_impl::ff_video_data_impl(AVFramePtr frame, int width, int height, orv_pixel_format_t pix_fmt)
    : frame_(std::move(frame)), width_(width), height_(height), pix_fmt_(pix_fmt),
      planes_count_(framePlanesCount), data_size_(packedSize(pix_fmt, width, height))
{
}

namespace {
// A new picture holding a copy of the planes of `source` (a video_data or
// its implementation).
template <typename Source>
AVFramePtr copyPicture(const Source& source)
{
    AVFramePtr copy = orv_create_picture(source.get_pixel_format(), source.get_width(), source.get_height());
    // All eight slots are filled; av_image_copy reads only as many as the format has planes.
    const uint8_t* planes[frameDataPointers];
    int lineSizes[frameDataPointers];
    for (int i = 0; i < frameDataPointers; ++i) {
        planes[i] = source.get_plane(i);
        lineSizes[i] = source.get_line_size(i);
    }
    av_image_copy(copy->data, copy->linesize, planes, lineSizes,
                  static_cast<AVPixelFormat>(source.get_pixel_format()), source.get_width(), source.get_height());
    return copy;
}

template <typename Source>
ff_video_data_impl* deepCopy(const Source& source)
{
    auto* copy = new ff_video_data_impl(copyPicture(source), source.get_width(), source.get_height(),
                                        source.get_pixel_format());
    copy->set_planes_count(source.get_planes_count());
    return copy;
}
} // namespace

// impl_ keeps the typed pointer that av_frame reads.
ff_video_data::ff_video_data(ff_video_data_impl* impl) : video_data(impl), impl_(impl) {}

ff_video_data::ff_video_data(AVFramePtr frame, int width, int height, orv_pixel_format_t pix_fmt)
    : ff_video_data(new ff_video_data_impl(std::move(frame), width, height, pix_fmt))
{
}

ff_video_data::ff_video_data(const video_data_ptr& source) : ff_video_data(deepCopy(*source)) {}

ff_video_data::ff_video_data(const video_data::Impl* source) : ff_video_data(deepCopy(*source)) {}

ff_video_data::~ff_video_data() = default;

} // namespace orvane::media
