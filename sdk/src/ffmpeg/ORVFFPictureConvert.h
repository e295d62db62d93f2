#pragma once
// Picture conversion with FFmpeg's software scaler.

#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/picture_convert.h"

namespace orvane::media {

class swscale_picture_convert_impl : public picture_convert::Impl {
public:
    // A destination picture that cannot be allocated leaves with
    // orv_create_picture's error before the scaler context is checked; a
    // context the scaler refuses throws picture_convert::error.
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
    boost::shared_ptr<SwsContext> context_;
    AVFramePtr picture_;
};

class swscale_picture_convert : public picture_convert {
public:
    swscale_picture_convert(int src_width, int src_height, orv_pixel_format_t src_pix_fmt, int dst_width,
                            int dst_height, orv_pixel_format_t dst_pix_fmt, int flags);
};

} // namespace orvane::media
