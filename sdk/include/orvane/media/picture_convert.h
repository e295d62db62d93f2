#pragma once
// Changes a frame's size and pixel format. A converter is made for one source
// and one destination geometry and writes every result into the same
// destination picture: the next convert overwrites the pixels of the frame
// returned before (take video_data::duplicate to keep one).

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media {

class video_data;

class picture_convert : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual boost::shared_ptr<video_data> convert(const boost::shared_ptr<video_data>& frame) = 0;
    };

    // The scaler refused the geometry or the formats.
    class error : public errors::error {};

    virtual ~picture_convert();
    picture_convert(const picture_convert&) = delete;
    picture_convert& operator=(const picture_convert&) = delete;

    // Throws errors::invalid_argument for a frame whose size or pixel format
    // differs from the source geometry the converter was made for.
    boost::shared_ptr<video_data> convert(const boost::shared_ptr<video_data>& frame);

protected:
    explicit picture_convert(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

using picture_convert_ptr = boost::shared_ptr<picture_convert>;

class picture_convert_creator {
public:
    // flags: FFmpeg's scaler flags (SWS_BILINEAR is 2).
    static boost::shared_ptr<picture_convert> create(int src_width, int src_height, orv_pixel_format_t src_pix_fmt,
                                                     int dst_width, int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                     int flags);
};

} // namespace orvane::media
