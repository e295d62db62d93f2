#pragma once
// One picture's planes. Decoders and the picture converter make frames; the
// encoder, the slideshow engine and the application read planes and line
// sizes. Plane indexes run from 0 to 7 (FFmpeg's eight data pointers).

#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace orvane::media {

class video_data;
using video_data_ptr = boost::shared_ptr<video_data>;

class video_data : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual int get_width() const = 0;
        virtual int get_height() const = 0;
        virtual orv_pixel_format_t get_pixel_format() const = 0;
        virtual uint8_t* get_data() const = 0;
        // Bytes of a tightly packed picture of this format and size.
        virtual int get_data_size() const = 0;
        virtual int get_planes_count() const = 0;
        virtual uint8_t* get_plane(int plane) const = 0;
        // Bytes per row; may exceed the visible width.
        virtual int get_line_size(int plane) const = 0;
        // A deep copy that owns its own picture.
        virtual video_data_ptr duplicate() const;
    };

    virtual ~video_data() = 0;
    video_data(const video_data&) = delete;
    video_data& operator=(const video_data&) = delete;

    int get_width() const { return impl_->get_width(); }
    int get_height() const { return impl_->get_height(); }
    orv_pixel_format_t get_pixel_format() const { return impl_->get_pixel_format(); }
    uint8_t* get_data() const { return impl_->get_data(); }
    int get_data_size() const { return impl_->get_data_size(); }
    int get_planes_count() const { return impl_->get_planes_count(); }
    uint8_t* get_plane(int plane) const { return impl_->get_plane(plane); }
    int get_line_size(int plane) const { return impl_->get_line_size(plane); }
    video_data_ptr duplicate() const { return impl_->duplicate(); }
    video_data_ptr clone() const { return duplicate(); }

protected:
    explicit video_data(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

} // namespace orvane::media
