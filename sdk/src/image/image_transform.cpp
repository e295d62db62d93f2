/*
 * Converts quarter-turn rotations to and from counts, and maps points in the unit square through a
 * rotation.
 */
#include "orvane/image/image_transform.h"

namespace orvane::image {

int image_transform::rotate::rotate_to_int(type rotation)
{
    switch (rotation) {
    case cw90: return 1;
    case cw180: return 2;
    case cw270:
    case cw270_turns: return 3;
    default: return 0;
    }
}

image_transform::rotate::type image_transform::rotate::int_to_rotate(int quarterTurns)
{
    // Counts wrap by four, so 5 gives cw90 and 4 gives none; 3 yields cw270_turns, never cw270.
    switch (quarterTurns % 4) {
    case 1: return cw90;
    case 2: return cw180;
    case 3: return cw270_turns;
    default: return none;
    }
}

bool image_transform::rotate::is_swap_sides(type rotation)
{
    return rotation == cw90 || rotation == cw270 || rotation == cw270_turns;
}

void image_transform::rotate::correct_point(type rotation, double& x, double& y)
{
    const double x0 = x;
    const double y0 = y;
    switch (rotation) {
    // Example: cw90 takes (0.2, 0.7) to (0.3, 0.2).
    case cw90: x = 1 - y0; y = x0; break;
    case cw180: x = 1 - x0; y = 1 - y0; break;
    case cw270:
    case cw270_turns: x = y0; y = 1 - x0; break;
    default: break;
    }
}

} // namespace orvane::image
