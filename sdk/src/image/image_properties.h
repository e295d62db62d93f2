#pragma once
// What the APPn hook of the JPEG reader learns about a photo.

#include <cstdint>
#include <vector>

namespace orvane::image {

struct image_properties {
    struct orientation {
        // EXIF Orientation, 1…8; 0 while no Orientation tag has been seen.
        // -1 asks the reader for the orientation it has stored.
        using type = std::int32_t;
        static constexpr type unknown = 0;
        static constexpr type stored = -1;
    };

    orientation::type exif_orientation = orientation::unknown;
};

namespace image_exif {

// Reads the Orientation tag (IFD 0, 1, EXIF, GPS, interoperability: first
// hit wins) from one APPn payload; anything else leaves `properties` as it is.
void parse_image_properties(const std::vector<unsigned char>& payload, image_properties& properties);

} // namespace image_exif
} // namespace orvane::image
