#pragma once
// Frames over an FFmpeg AVFrame, and the allocation of pictures.

#include "ffmpeg/av_owners.h"
#include "orvane/media/video_data.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media {

using AVFramePtr = boost::shared_ptr<AVFrame>;

namespace details {
// Frames whose picture buffer the SDK allocated (orv_create_picture).
struct _AVPictureDestroy {
    void operator()(AVFrame* frame) const;
};
// Frames that a decoder fills.
struct _AVFrameDestroy {
    void operator()(AVFrame* frame) const;
};
} // namespace details

// A frame with its own tightly packed picture (alignment 1: YUV420P 64x48 has
// line sizes 64/32/32 and 4608 bytes). Throws errors::bad_alloc without
// memory, errors::unexpected ("av_image_alloc") for a size or format that
// FFmpeg refuses.
AVFramePtr orv_create_picture(orv_pixel_format_t pix_fmt, int width, int height);
// An empty frame for a decoder to fill.
AVFramePtr orv_create_decoded_frame();

class ff_video_data_impl : public video_data::Impl {
public:
    // Shares the frame; planes and line sizes are read from it on each call.
    ff_video_data_impl(AVFramePtr frame, int width, int height, orv_pixel_format_t pix_fmt);

    int get_width() const override { return width_; }
    int get_height() const override { return height_; }
    orv_pixel_format_t get_pixel_format() const override { return pix_fmt_; }
    uint8_t* get_data() const override { return frame_->data[0]; }
    int get_data_size() const override { return data_size_; }
    int get_planes_count() const override { return planes_count_; }
    uint8_t* get_plane(int plane) const override { return frame_->data[plane]; }
    int get_line_size(int plane) const override { return frame_->linesize[plane]; }

    const AVFramePtr& frame() const { return frame_; }
    // A deep copy keeps the planes count of its source.
    void set_planes_count(int count) { planes_count_ = count; }

private:
    AVFramePtr frame_;
    int width_;
    int height_;
    orv_pixel_format_t pix_fmt_;
    int planes_count_;
    int data_size_;
};

class ff_video_data : public video_data {
public:
    ff_video_data(AVFramePtr frame, int width, int height, orv_pixel_format_t pix_fmt);
    // Deep copies.
    explicit ff_video_data(const video_data_ptr& source);
    explicit ff_video_data(const video_data::Impl* source);
    ~ff_video_data() override;

    // The frame underneath; reference-counted (buf[0] set) when it came
    // from a pool, so that an encoder can take a reference instead of a copy.
    const AVFramePtr& av_frame() const { return impl_->frame(); }

private:
    explicit ff_video_data(ff_video_data_impl* impl);
    const ff_video_data_impl* impl_;
};

} // namespace orvane::media
