#include "ffmpeg/ORVFFPictureConvert.h"

#include "ffmpeg/ORVFFUtils.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

picture_convert::~picture_convert() { delete impl_; }

boost::shared_ptr<video_data> picture_convert::convert(const boost::shared_ptr<video_data>& frame)
{
    return impl_->convert(frame);
}

swscale_picture_convert_impl::swscale_picture_convert_impl(int src_width, int src_height,
                                                           orv_pixel_format_t src_pix_fmt, int dst_width,
                                                           int dst_height, orv_pixel_format_t dst_pix_fmt, int flags)
    : dst_width_(dst_width), dst_height_(dst_height), dst_pix_fmt_(dst_pix_fmt), src_width_(src_width),
      src_height_(src_height), src_pix_fmt_(src_pix_fmt),
      context_(sws_getContext(src_width, src_height, static_cast<AVPixelFormat>(src_pix_fmt), dst_width, dst_height,
                              static_cast<AVPixelFormat>(dst_pix_fmt), flags, nullptr, nullptr, nullptr),
               ffmpeg::sws_context_free()),
      picture_(orv_create_picture(dst_pix_fmt, dst_width, dst_height))
{
    if (!context_)
        BOOST_THROW_EXCEPTION(picture_convert::error() << boost::errinfo_api_function("sws_getContext"));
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

    const uint8_t* const planes[4] = {frame->get_plane(0), frame->get_plane(1), frame->get_plane(2),
                                      frame->get_plane(3)};
    const int strides[4] = {frame->get_line_size(0), frame->get_line_size(1), frame->get_line_size(2),
                            frame->get_line_size(3)};
    if (const int rows = sws_scale(context_.get(), planes, strides, 0, src_height_, picture_->data, picture_->linesize);
        rows <= 0)
        BOOST_THROW_EXCEPTION(picture_convert::error() << boost::errinfo_errno(rows < 0 ? -rows : 0)
                                                       << boost::errinfo_api_function("sws_scale"));
    return boost::make_shared<ff_video_data>(picture_, dst_width_, dst_height_, dst_pix_fmt_);
}

swscale_picture_convert::swscale_picture_convert(int src_width, int src_height, orv_pixel_format_t src_pix_fmt,
                                                 int dst_width, int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                 int flags)
    : picture_convert(new swscale_picture_convert_impl(src_width, src_height, src_pix_fmt, dst_width, dst_height,
                                                       dst_pix_fmt, flags))
{
}

boost::shared_ptr<picture_convert> picture_convert_creator::create(int src_width, int src_height,
                                                                   orv_pixel_format_t src_pix_fmt, int dst_width,
                                                                   int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                                   int flags)
{
    return boost::make_shared<swscale_picture_convert>(src_width, src_height, src_pix_fmt, dst_width, dst_height,
                                                       dst_pix_fmt, flags);
}

} // namespace orvane::media
