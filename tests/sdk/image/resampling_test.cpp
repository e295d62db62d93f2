/*
 * Tests the bicubic sampler and resample, which scales a GIL view and turns it by quarter turns in
 * one pass. sample adds a weighted, clamped value into an output pixel and returns false, leaving
 * the pixel alone, for points outside the source. The helpers turned and sampledPixelByPixel build
 * the expected output on their own: one moves pixels for an exact turn, the other calls sample at
 * the mapped source point of each output pixel. resample must match these pixel for pixel.
 */
#include "image/resampling.h"

#include "support/jpeg_fixtures.h"

#include <boost/gil/algorithm.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace gil = boost::gil;
namespace fx = framory::test::image;
using namespace orvane::image::gil;
using rotate = orvane::image::image_transform::rotate;

// A plain x and y pair used as the source point passed to sample.
struct Point {
    double x, y;
};

TEST(BicubicSample, OutsideTheSourceWritesNothing)
{
    const auto src = fx::pattern(4, 3);
    // x below 0, y below 0, x equal to the width 4 and y equal to the height 3 are all outside;
    // the right and bottom bounds are exclusive.
    for (const Point p : {Point{-0.001, 1}, Point{1, -0.5}, Point{4.0, 1}, Point{1, 3.0}}) {
        gil::rgb8_pixel_t out(9, 9, 9);
        EXPECT_FALSE(sample(bicubic_sampler{}, gil::const_view(src), p, out, 1.0f)) << p.x << "," << p.y;
        EXPECT_EQ(out, gil::rgb8_pixel_t(9, 9, 9));
    }
}

TEST(BicubicSample, ClampsAndTruncates)
{
    gil::rgb8_image_t src(3, 3);
    gil::fill_pixels(gil::view(src), gil::rgb8_pixel_t(100, 100, 100));
    // On a uniform 100 source, the result is the start value plus 100 × weight, so each case
    // isolates clamping or truncation.
    struct Case { float weight; unsigned char start; int expected; };
    const Case cases[] = {
        {2.553f, 0, 255},   // 255.3
        {1.279f, 0, 127},   // 127.9 truncated
        {-0.021f, 0, 0},    // -2.1
        {0.5f, 20, 70},     // added to what the pixel holds
    };
    for (const Case& c : cases) {
        gil::rgb8_pixel_t out(c.start, c.start, c.start);
        ASSERT_TRUE(sample(bicubic_sampler{}, gil::const_view(src), Point{1, 1}, out, c.weight));
        EXPECT_EQ(int(out[0]), c.expected) << c.weight;
    }
}

TEST(BicubicSample, TapsOutsideReadTheBaseColumn)
{
    // Only the last column is bright. At x = W - 1.5 the base column is W - 2,
    // so the tap at W (outside) reads column W - 2 (dark), not the edge:
    // 200 × k(-0.5) = 200 × 0.625 = 125.
    gil::rgb8_image_t src(6, 3);
    gil::fill_pixels(gil::view(src), gil::rgb8_pixel_t(0, 0, 0));
    for (int y = 0; y < 3; ++y)
        gil::view(src)(5, y) = gil::rgb8_pixel_t(200, 200, 200);
    gil::rgb8_pixel_t out(0, 0, 0);
    ASSERT_TRUE(sample(bicubic_sampler{}, gil::const_view(src), Point{4.5, 1}, out, 1.0f));
    EXPECT_EQ(int(out[0]), 125);
    // At the last column, the taps beyond read the column itself: 200 × (1 - k(1.5)) = 225.
    out = gil::rgb8_pixel_t(0, 0, 0);
    ASSERT_TRUE(sample(bicubic_sampler{}, gil::const_view(src), Point{5.5, 1}, out, 1.0f));
    EXPECT_EQ(int(out[0]), 225);
}

// Where unturned pixel (u, v) of a w × h picture goes under each turn.
gil::rgb8_image_t turned(const gil::rgb8c_view_t& src, int quarterTurns)
{
    // Builds the expected result of 0 to 3 clockwise quarter turns; odd counts swap width and
    // height. With one turn, pixel (0, 0) of a w × h picture lands at (h - 1, 0), the top-right
    // corner.
    const std::ptrdiff_t w = src.width(), h = src.height();
    const bool swap = quarterTurns % 2 == 1;
    gil::rgb8_image_t out(swap ? h : w, swap ? w : h);
    for (std::ptrdiff_t v = 0; v < h; ++v)
        for (std::ptrdiff_t u = 0; u < w; ++u) {
            const std::ptrdiff_t x = quarterTurns == 1 ? h - 1 - v : quarterTurns == 2 ? w - 1 - u : quarterTurns == 3 ? v : u;
            const std::ptrdiff_t y = quarterTurns == 1 ? u : quarterTurns == 2 ? h - 1 - v : quarterTurns == 3 ? w - 1 - u : v;
            gil::view(out)(x, y) = src(u, v);
        }
    return out;
}

TEST(Resample, UnscaledTurnsAreExactWithNoBlackLines)
{
    const auto src = fx::pattern(40, 30);
    struct Case { rotate::type rotation; int quarterTurns; };
    // cw270 and cw270_turns must both equal three quarter turns.
    for (const Case c : {Case{rotate::none, 0}, Case{rotate::cw90, 1}, Case{rotate::cw180, 2},
                         Case{rotate::cw270, 3}, Case{rotate::cw270_turns, 3}}) {
        gil::rgb8_image_t out;
        // At scale 1.0 the output must equal a plain pixel move: sampling at whole-pixel points
        // copies the source without blending, and no edge line stays black.
        resample(gil::const_view(src), 1.0, c.rotation, out);
        EXPECT_TRUE(fx::samePixels(gil::const_view(out), gil::const_view(turned(gil::const_view(src), c.quarterTurns))))
            << c.rotation;
    }
}

TEST(Resample, OutputSizeIsTheRoundedScaledBox)
{
    struct Case { int width, height; double scale; rotate::type rotation; int outWidth, outHeight; };
    // Each side is the rounded scaled side, swapped for odd turns: 270 × 300/338 = 239.6 gives
    // 240. 200 × 0.0049 = 0.98 gives 1 while 100 × 0.0049 = 0.49 gives 0, so one side can be
    // empty. 10 × 6 at 2.5 gives 25 × 15.
    const Case cases[] = {
        {270, 338, 300.0 / 338, rotate::none, 240, 300},
        {270, 338, 300.0 / 338, rotate::cw90, 300, 240},
        {200, 100, 0.0049, rotate::none, 1, 0},
        {400, 300, 1.0, rotate::cw90, 300, 400},
        {10, 6, 2.5, rotate::cw180, 25, 15},
        {3, 3, 0.1, rotate::none, 0, 0},
    };
    for (const Case& c : cases) {
        gil::rgb8_image_t out;
        resample(gil::const_view(fx::pattern(c.width, c.height)), c.scale, c.rotation, out);
        EXPECT_EQ(out.width(), c.outWidth);
        EXPECT_EQ(out.height(), c.outHeight);
    }
}

TEST(Resample, ScaledTurnEqualsTurnedScale)
{
    const auto src = fx::pattern(57, 31);
    gil::rgb8_image_t scaled, scaledTurned;
    resample(gil::const_view(src), 0.7, rotate::none, scaled);
    resample(gil::const_view(src), 0.7, rotate::cw90, scaledTurned);
    // Turning after scaling must give what resample produces with cw90, so the turn only
    // rearranges the scaled pixels.
    EXPECT_TRUE(fx::samePixels(gil::const_view(scaledTurned), gil::const_view(turned(gil::const_view(scaled), 1))));
    // Every output pixel samples inside the source: a uniform photo stays
    // uniform up to its edges, enlarged and turned.
    gil::rgb8_image_t grey(5, 4), large;
    gil::fill_pixels(gil::view(grey), gil::rgb8_pixel_t(50, 50, 50));
    // A 5 × 4 grey picture enlarged 3.3 times and turned must stay within 1 of 50 everywhere.
    resample(gil::const_view(grey), 3.3, rotate::cw90, large);
    for (const auto& pixel : gil::const_view(large))
        ASSERT_NEAR(int(pixel[0]), 50, 1);
}

// The sampler applied pixel by pixel: what the resampling pass must equal.
gil::rgb8_image_t sampledPixelByPixel(const gil::rgb8c_view_t& src, double scale, int quarterTurns)
{
    // The sides follow the same rounded-box rule as resample, before any swap.
    const auto width = static_cast<std::ptrdiff_t>(std::lround(src.width() * scale));
    const auto height = static_cast<std::ptrdiff_t>(std::lround(src.height() * scale));
    const bool swap = quarterTurns % 2 == 1;
    gil::rgb8_image_t out(swap ? height : width, swap ? width : height);
    // Filled with black first, because sample adds into the pixel and writes nothing for points
    // outside the source.
    gil::fill_pixels(gil::view(out), gil::rgb8_pixel_t(0, 0, 0));
    for (std::ptrdiff_t y = 0; y < out.height(); ++y)
        for (std::ptrdiff_t x = 0; x < out.width(); ++x) {
            // Maps each output (x, y) back to unturned scaled coordinates (u, v), the inverse of
            // turned; with one turn, output (x, y) reads scaled (y, height - 1 - x). Dividing by
            // scale then gives the source point.
            const std::ptrdiff_t u = quarterTurns == 1 ? y : quarterTurns == 2 ? width - 1 - x : quarterTurns == 3 ? width - 1 - y : x;
            const std::ptrdiff_t v = quarterTurns == 1 ? height - 1 - x : quarterTurns == 2 ? height - 1 - y : quarterTurns == 3 ? x : y;
            // A weight of 1.0 puts the whole sampled value into the pixel.
            sample(bicubic_sampler{}, src, Point{u / scale, v / scale}, gil::view(out)(x, y), 1.0f);
        }
    return out;
}

TEST(Resample, EqualsTheSamplerPixelByPixel)
{
    const gil::rgb8_image_t sources[] = {fx::noisyWithFlatPatches(61, 47), fx::noisyWithFlatPatches(38, 53),
                                         fx::pattern(45, 31)};
    // Reductions, scale 1.0 and enlargements, most of them placing output pixels at fractional
    // source positions.
    const double scales[] = {0.576, 0.3333, 0.5, 0.71, 1.0, 1.37, 2.5};
    const rotate::type rotations[] = {rotate::none, rotate::cw90, rotate::cw180, rotate::cw270, rotate::cw270_turns};
    for (const auto& src : sources)
        for (const double scale : scales)
            for (const rotate::type rotation : rotations) {
                gil::rgb8_image_t out;
                resample(gil::const_view(src), scale, rotation, out);
                // rotate_to_int gives the quarter-turn count the helper expects for each rotation
                // value.
                const auto expected = sampledPixelByPixel(gil::const_view(src), scale, rotate::rotate_to_int(rotation));
                EXPECT_TRUE(fx::samePixels(gil::const_view(out), gil::const_view(expected)))
                    << src.width() << "x" << src.height() << " scale " << scale << " rotation " << rotation;
            }
}

} // namespace
