// Photos from outside (downloads of the photo service): read_photo at a
// small size and in full when the picture is small, and scale_image.
#include "orvane/errors.h"
#include "orvane/image/read_photo.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane::image;
    if (size < 1)
        return 0;
    // The first byte picks the user's rotation and the EXIF correction.
    const image_transform transform(static_cast<image_transform::rotate::type>(data[0] % 4), data[0] & 4);
    photo_desc desc;
    desc.set_transform(transform);
    desc.setBuffer(boost::make_shared<std::vector<unsigned char>>(data + 1, data + size));
    try {
        gil::read_photo reader;
        reader.open(desc);
        boost::gil::rgb8_image_t img;
        reader.read_image(img, 48, 1.5, data[0] >> 4);
        if (reader.width() * reader.height() <= 1 << 20)
            reader.read_image(img);
    } catch (const std::exception&) {
        // Damaged photos fail with the SDK's errors.
    }
    try {
        photo_desc thumbnail;
        gil::read_photo::scale_image(desc, thumbnail, 32, 1.0, 80, 0, {{"progressive", data[0] & 8 ? "1" : "0"}});
    } catch (const std::exception&) {
    }
    return 0;
}
