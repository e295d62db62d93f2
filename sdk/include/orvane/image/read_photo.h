#pragma once
// Reads a JPEG photo (path or bytes, see photo_desc) into an 8-bit RGB image
// of a requested size: decoded at the smallest DCT scale that still covers the
// size, EXIF orientation undone when the transform asks for it, smoothed for
// the rest of the reduction when an antialias factor is given, then scaled
// and turned by the user's rotation in one bicubic pass.

#include "orvane/image/photo_desc.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <boost/scoped_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace orvane::image::gil {

class read_photo {
public:
    // How the requested size is measured:
    //   0: the longer side;  1: the height;
    //   2: the longer side, never enlarging a photo that already fits;
    //   3 and any other value: the height.
    using load_mode_t = std::int32_t;

    read_photo();
    ~read_photo();
    read_photo(const read_photo&) = delete;
    read_photo& operator=(const read_photo&) = delete;

    void open(const photo_desc& desc);
    // Every later call throws std::runtime_error "read_photo: invalid impl".
    void close();

    // Full size: the larger displayed side, mode 0, no smoothing.
    void read_image(boost::gil::rgb8_image_t& img);
    void read_image(boost::gil::rgb8_image_t& img, std::uint64_t size, load_mode_t mode);
    void read_image(boost::gil::rgb8_image_t& img, std::uint64_t size, double antialias, load_mode_t mode);

    // Displayed size at the current DCT scale: the full size after open, the
    // reduced one after a read that decoded at 1/2, 1/4 or 1/8.
    std::int64_t width() const;
    std::int64_t height() const;

    // Reads `source` through the whole pipeline and stores it, JPEG-encoded at
    // `quality`, as the destination's buffer; progressive only when the
    // settings hold "progressive" = "1". Path and transform of the
    // destination stay as they are.
    static void scale_image(const photo_desc& source, photo_desc& destination, std::uint64_t size,
                            double antialias, int quality, load_mode_t mode,
                            const std::map<std::string, std::string>& settings);

private:
    class Impl;
    Impl& impl() const;

    boost::scoped_ptr<Impl> impl_;
};

} // namespace orvane::image::gil
