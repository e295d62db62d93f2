/*
 * Keeps a picture's width, height, pixel format and pixel aspect ratio in a heap record that the
 * video_format owns and deletes with itself; formats come from create, wrapped in a shared
 * pointer.
 */
#include "orvane/media/video_format.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

struct video_format::record {
    int width;
    int height;
    orv_pixel_format_t pix_fmt;
    orv_rational_t pix_aspect_ratio;
};

video_format::video_format(record* impl) : impl_(impl) {}
video_format::~video_format() { delete impl_; }

video_format_ptr video_format::create(int width, int height, orv_pixel_format_t pix_fmt)
{
    // Without an aspect ratio the pixels are square, 1/1.
    return create(width, height, pix_fmt, orv_rational_t{1, 1});
}

video_format_ptr video_format::create(int width, int height, orv_pixel_format_t pix_fmt,
                                      orv_rational_t pix_aspect_ratio)
{
    // A local subclass gives make_shared a constructor it can call.
    struct made : video_format {
        explicit made(record* impl) : video_format(impl) {}
    };
    return boost::make_shared<made>(new record{width, height, pix_fmt, pix_aspect_ratio});
}

video_format_ptr video_format::duplicate() const
{
    // A fresh record with the same four values, so the copy shares no record with this one.
    return create(impl_->width, impl_->height, impl_->pix_fmt, impl_->pix_aspect_ratio);
}

int video_format::get_width() const { return impl_->width; }
int video_format::get_height() const { return impl_->height; }
orv_pixel_format_t video_format::get_pix_fmt() const { return impl_->pix_fmt; }
orv_rational_t video_format::get_pix_aspect_ratio() const { return impl_->pix_aspect_ratio; }

} // namespace orvane::media
