#pragma once
// Encodes an 8-bit RGB view as a baseline or progressive JFIF JPEG in memory.

#include <boost/gil/image_view.hpp>
#include <boost/gil/typedefs.hpp>

#include <vector>

namespace orvane::image::gil {

class jpeg_writer {
public:
    // Replaces the content of `out` with the JPEG bytes.
    void write_image(const boost::gil::rgb8c_view_t& view, std::vector<unsigned char>& out, int quality,
                     bool progressive);
};

} // namespace orvane::image::gil
