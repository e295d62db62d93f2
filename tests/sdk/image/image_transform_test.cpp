/*
 * Checks the rotate helpers of image_transform: the mapping between quarter-turn counts and the
 * rotate enum, which values swap width and height, and how correct_point moves a normalised point
 * for each value. The expected enum values are cw90 1, cw180 2, cw270 3 and cw270_turns 4, and
 * int_to_rotate maps any count into the four turns.
 */
#include "orvane/image/image_transform.h"

#include <gtest/gtest.h>

namespace {

using orvane::image::image_transform;
using rotate = image_transform::rotate;

TEST(ImageTransformRotate, QuarterTurnArithmetic)
{
    // int_to_rotate gives cw270_turns for three turns, while rotate_to_int maps both cw270 and
    // cw270_turns back to 3; counts wrap modulo four, so 5 gives cw90 and -1 gives none, and an
    // unknown value 7 reads as 0.
    EXPECT_EQ(rotate::int_to_rotate(3), rotate::cw270_turns);
    EXPECT_EQ(rotate::rotate_to_int(rotate::cw270_turns), 3);
    EXPECT_EQ(rotate::rotate_to_int(rotate::cw270), 3);
    EXPECT_EQ(rotate::int_to_rotate(5), rotate::cw90);
    EXPECT_EQ(rotate::int_to_rotate(-1), rotate::none);
    EXPECT_EQ(rotate::rotate_to_int(static_cast<rotate::type>(7)), 0);

    // Turning right four times: 1, 2, 4, 0; left once from 0 (step 3): 4.
    rotate::type current = rotate::none;
    std::vector<rotate::type> seen;
    for (int i = 0; i < 4; ++i) {
        // Each step converts to a count, adds one quarter turn and converts back, so composing
        // turns goes through integer addition.
        current = rotate::int_to_rotate(rotate::rotate_to_int(current) + rotate::rotate_to_int(rotate::cw90));
        seen.push_back(current);
    }
    EXPECT_EQ(seen, (std::vector<rotate::type>{rotate::cw90, rotate::cw180, rotate::cw270_turns, rotate::none}));
    EXPECT_EQ(rotate::int_to_rotate(rotate::rotate_to_int(rotate::none) + rotate::rotate_to_int(rotate::cw270)),
              rotate::cw270_turns);
}

TEST(ImageTransformRotate, SwapSidesOnlyForQuarterTurns)
{
    // Only the odd quarter turns swap sides; 0, 2, 5 and -1 do not.
    for (int value : {0, 1, 2, 3, 4, 5, -1})
        EXPECT_EQ(rotate::is_swap_sides(static_cast<rotate::type>(value)), value == 1 || value == 3 || value == 4)
            << value;
}

TEST(ImageTransformRotate, CorrectPointFollowsTheTurn)
{
    struct Case { int rotation; double x, y, expectedX, expectedY; };
    // The cases fit x' = 1 - y, y' = x for value 1; for example (0.25, 0.75) becomes (0.25, 0.25).
    // They fit x' = 1 - x, y' = 1 - y for 2 and x' = y, y' = 1 - x for both 3 and 4. Values 0 and
    // 9 leave the point where it was.
    const Case cases[] = {
        {1, 0, 0, 1, 0},          // top-left goes to the top-right corner
        {1, 0.25, 0.75, 0.25, 0.25},
        {2, 0.25, 0.75, 0.75, 0.25},
        {3, 0, 0, 0, 1},
        {4, 0.25, 0.75, 0.75, 0.75},
        {0, 0.25, 0.75, 0.25, 0.75},
        {9, 0.25, 0.75, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        rotate::correct_point(static_cast<rotate::type>(c.rotation), x, y);
        EXPECT_DOUBLE_EQ(x, c.expectedX) << c.rotation;
        EXPECT_DOUBLE_EQ(y, c.expectedY) << c.rotation;
    }
}

} // namespace
