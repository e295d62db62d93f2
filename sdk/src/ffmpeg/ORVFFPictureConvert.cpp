/*
 * Converts video frames between sizes and pixel formats with libswscale. The constructor builds
 * one scaler for a fixed source and destination geometry and a pool of tightly packed destination
 * buffers. Each convert checks the frame against the source geometry, wraps its planes as a
 * read-only frame without copying, scales into a pooled picture and returns it as ff_video_data. A
 * pool buffer goes back to the pool when the last reference to its picture is dropped.
 */
#include "ffmpeg/ORVFFPictureConvert.h"

#include "ffmpeg/ORVFFUtils.h"

#include "orvane/cpu_count.h"

#include <boost/make_shared.hpp>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>

namespace orvane::media {

namespace {

// As sws_getContext, with the slice threads set before the scaler is
// initialised (they cannot be changed afterwards).
SwsContext* create_scaler(int src_width, int src_height, orv_pixel_format_t src_pix_fmt, int dst_width,
                          int dst_height, orv_pixel_format_t dst_pix_fmt, int flags)
{
    ffmpeg::sws_context_ptr context(sws_alloc_context());
    if (!context)
        return nullptr;
    SwsContext* c = context.get();
    // The && chain stops at the first option that fails; context then frees the unfinished scaler
    // as it goes out of scope.
    const bool set = av_opt_set_int(c, "srcw", src_width, 0) >= 0 && av_opt_set_int(c, "srch", src_height, 0) >= 0 &&
                     av_opt_set_int(c, "src_format", src_pix_fmt, 0) >= 0 &&
                     av_opt_set_int(c, "dstw", dst_width, 0) >= 0 && av_opt_set_int(c, "dsth", dst_height, 0) >= 0 &&
                     av_opt_set_int(c, "dst_format", dst_pix_fmt, 0) >= 0 &&
                     av_opt_set_int(c, "sws_flags", flags, 0) >= 0 &&
                     av_opt_set_int(c, "threads", static_cast<int64_t>(available_cpu_count()), 0) >= 0;
    // A null return makes the converter's constructor throw picture_convert::error.
    if (!set || sws_init_context(c, nullptr, nullptr) < 0)
        return nullptr;
    return context.release();
}

// An empty free callback, so dropping the buffer never frees the caller's planes.
void keep_caller_memory(void*, uint8_t*) {}

// A reference-counted frame over the caller's planes, without a copy: the
// scaler takes references of both its frames, and would copy a frame that
// has none. The planes outlive it (the caller holds `frame`).
ffmpeg::frame_ptr wrap_source(const video_data& frame)
{
    ffmpeg::frame_ptr source(av_frame_alloc());
    if (!source)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    source->format = frame.get_pixel_format();
    source->width = frame.get_width();
    source->height = frame.get_height();
    // All four plane pointers and line sizes are copied; planes a format does not use are passed
    // as the frame gives them.
    for (int i = 0; i < 4; ++i) {
        source->data[i] = frame.get_plane(i);
        source->linesize[i] = frame.get_line_size(i);
    }
    // The buffer starts at plane 0 and spans the frame's data size, given as at least 1 byte; the
    // read-only flag keeps the scaler from writing to it.
    source->buf[0] = av_buffer_create(frame.get_plane(0), static_cast<size_t>(std::max(frame.get_data_size(), 1)),
                                      keep_caller_memory, nullptr, AV_BUFFER_FLAG_READONLY);
    if (!source->buf[0])
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    return source;
}

} // namespace

swscale_picture_convert_impl::swscale_picture_convert_impl(int src_width, int src_height,
                                                           orv_pixel_format_t src_pix_fmt, int dst_width,
                                                           int dst_height, orv_pixel_format_t dst_pix_fmt, int flags)
    : dst_width_(dst_width), dst_height_(dst_height), dst_pix_fmt_(dst_pix_fmt), src_width_(src_width),
      src_height_(src_height), src_pix_fmt_(src_pix_fmt),
      context_(create_scaler(src_width, src_height, src_pix_fmt, dst_width, dst_height, dst_pix_fmt, flags),
               ffmpeg::sws_context_free()),
      picture_size_(av_image_get_buffer_size(static_cast<AVPixelFormat>(dst_pix_fmt), dst_width, dst_height, 1))
{
    if (!context_)
        BOOST_THROW_EXCEPTION(picture_convert::error() << boost::errinfo_api_function("sws_init_context"));
    // Negative for a format or size FFmpeg refuses; e.g. yuv420p at 1920×1080 gives 1920 × 1080 ×
    // 1.5 = 3110400 bytes.
    if (picture_size_ <= 0)
        BOOST_THROW_EXCEPTION(errors::unexpected() << boost::errinfo_errno(-picture_size_)
                                                   << boost::errinfo_api_function("av_image_get_buffer_size"));
    // Every pool buffer has the size of one whole destination picture.
    pool_.reset(av_buffer_pool_init(static_cast<size_t>(picture_size_), nullptr));
    if (!pool_)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
}

// Tightly packed (alignment 1), as orv_create_picture lays pictures out.
AVFramePtr swscale_picture_convert_impl::pooled_picture()
{
    AVFramePtr picture = orv_create_decoded_frame();
    picture->format = dst_pix_fmt_;
    picture->width = dst_width_;
    picture->height = dst_height_;
    picture->buf[0] = av_buffer_pool_get(pool_.get());
    if (!picture->buf[0])
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    // With alignment 1, yuv420p at 640×480 gets line sizes 640, 320 and 320, and planes at offsets
    // 0, 307200 and 384000 in the buffer.
    const int rc = av_image_fill_arrays(picture->data, picture->linesize, picture->buf[0]->data,
                                        static_cast<AVPixelFormat>(dst_pix_fmt_), dst_width_, dst_height_, 1);
    if (rc < 0)
        BOOST_THROW_EXCEPTION(errors::unexpected() << boost::errinfo_errno(-rc)
                                                   << boost::errinfo_api_function("av_image_fill_arrays"));
    return picture;
}

boost::shared_ptr<video_data> swscale_picture_convert_impl::convert(const boost::shared_ptr<video_data>& frame)
{
    if (!context_)
        BOOST_THROW_EXCEPTION(errors::unexpected());
    if (!frame)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // The scaler reads rows of the source geometry; a smaller frame or one of
    // another format would be read out of bounds.
    if (frame->get_width() != src_width_ || frame->get_height() != src_height_ ||
        frame->get_pixel_format() != src_pix_fmt_)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());

    // source lives until convert returns, which covers the whole scale.
    const ffmpeg::frame_ptr source = wrap_source(*frame);
    AVFramePtr picture = pooled_picture();
    // The picture already has its buffer, so the scaler writes into the pooled memory rather than
    // allocating its own.
    if (const int rc = sws_scale_frame(context_.get(), picture.get(), source.get()); rc < 0)
        BOOST_THROW_EXCEPTION(picture_convert::error() << boost::errinfo_errno(-rc)
                                                       << boost::errinfo_api_function("sws_scale_frame"));
    return boost::make_shared<ff_video_data>(std::move(picture), dst_width_, dst_height_, dst_pix_fmt_);
}

swscale_picture_convert::swscale_picture_convert(int src_width, int src_height, orv_pixel_format_t src_pix_fmt,
                                                 int dst_width, int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                 int flags)
    : picture_convert(new swscale_picture_convert_impl(src_width, src_height, src_pix_fmt, dst_width, dst_height,
                                                       dst_pix_fmt, flags))
{
}

} // namespace orvane::media
