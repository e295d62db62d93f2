#pragma once
// How a photo is shown: the user's clockwise quarter turns and whether the
// photo's EXIF orientation is undone before them.

#include <string>

namespace orvane::image {

class image_transform {
public:
    struct rotate {
        // Clockwise rotations. 4 is what int_to_rotate gives for three quarter
        // turns; 3 and 4 render alike. Any other value means no rotation.
        enum type : int { none = 0, cw90 = 1, cw180 = 2, cw270 = 3, cw270_turns = 4 };

        static int rotate_to_int(type rotation);
        // n modulo 4 (sign of n kept): 3 gives 4, negative remainders give 0.
        static type int_to_rotate(int quarterTurns);
        static bool is_swap_sides(type rotation);
        // Moves a point given in 0…1 of the unrotated photo to its place in the
        // rotated one.
        static void correct_point(type rotation, double& x, double& y);
    };

    image_transform() = default;
    image_transform(rotate::type rotation, bool correctOrientation)
        : rotation(rotation), correct_orientation(correctOrientation) {}

    rotate::type rotation = rotate::none;
    bool correct_orientation = false;
};

// Base64 text of the "ImageTransform" XML archive; "" when anything fails.
std::string serialize_impl(const image_transform& transform);
// Loads in place; false when anything fails (fields read before stay loaded).
bool deserialize_impl(const std::string& text, image_transform& transform);

} // namespace orvane::image
