#pragma once
// Picture conversion with FFmpeg's software scaler, sliced across the CPUs
// this process may use. Each result is a reference-counted picture from a
// pool: an encoder takes it by reference instead of copying it, and its
// buffer goes back to the pool when the last holder lets it go.

#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/picture_convert.h"

namespace orvane::media {

class swscale_picture_convert_impl : public picture_convert::Impl {
public:
    // A context the scaler refuses throws picture_convert::error; a size or
    // format without a picture size errors::unexpected.
    swscale_picture_convert_impl(int src_width, int src_height, orv_pixel_format_t src_pix_fmt, int dst_width,
                                 int dst_height, orv_pixel_format_t dst_pix_fmt, int flags);

    boost::shared_ptr<video_data> convert(const boost::shared_ptr<video_data>& frame) override;

private:
    int dst_width_;
    int dst_height_;
    orv_pixel_format_t dst_pix_fmt_;
    int src_width_;
    int src_height_;
    orv_pixel_format_t src_pix_fmt_;
    AVFramePtr pooled_picture();

    boost::shared_ptr<SwsContext> context_;
    int picture_size_;
    ffmpeg::buffer_pool_ptr pool_;
};

class swscale_picture_convert : public picture_convert {
public:
    swscale_picture_convert(int src_width, int src_height, orv_pixel_format_t src_pix_fmt, int dst_width,
                            int dst_height, orv_pixel_format_t dst_pix_fmt, int flags);
};

} // namespace orvane::media
