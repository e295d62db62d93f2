#pragma once
// A video_data over a packed 8-bit RGB GIL image, without copying it. The
// picture shares the image and reads it on every call, so it follows the
// image when the image is read again, and stays valid while anyone holds it.

#include "orvane/media/video_data.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <boost/shared_ptr.hpp>

namespace orvane::image::gil {

using rgb8_image_ptr = boost::shared_ptr<boost::gil::rgb8_image_t>;

class video_data_gil_no_copy : public media::video_data {
public:
    // The image's rows must be packed (GIL images with alignment 1 are).
    static media::video_data_ptr create(rgb8_image_ptr image);

protected:
    explicit video_data_gil_no_copy(Impl* impl) : video_data(impl) {}
};

} // namespace orvane::image::gil
