#pragma once
// What frames look like: size, pixel format and pixel aspect ratio.
// Immutable; every creating function returns a new shared pointer.

#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media {

class video_format;
using video_format_ptr = boost::shared_ptr<video_format>;

class video_format : private interface_base {
public:
    // Pixel aspect ratio 1/1.
    static video_format_ptr create(int width, int height, orv_pixel_format_t pix_fmt);
    static video_format_ptr create(int width, int height, orv_pixel_format_t pix_fmt,
                                   orv_rational_t pix_aspect_ratio);

    video_format_ptr duplicate() const;
    video_format_ptr clone() const { return duplicate(); }

    virtual ~video_format();
    video_format(const video_format&) = delete;
    video_format& operator=(const video_format&) = delete;

    int get_width() const;
    int get_height() const;
    orv_pixel_format_t get_pix_fmt() const;
    orv_rational_t get_pix_aspect_ratio() const;

private:
    struct record;
    explicit video_format(record* impl);
    record* impl_;
};

} // namespace orvane::media
