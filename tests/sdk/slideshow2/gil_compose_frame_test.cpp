// The frame compositor against a plain per-pixel loop kept here as the
// reference: every byte must be equal, on frames small enough to read.
#include "slideshow2/gil_compose_frame.h"

#include "support/log_capture.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <unistd.h>

namespace {

// Using-declarations, not the whole namespace: its class `slideshow` would
// clash with the test fixtures' namespace of that name in a unity group.
using orvane::media::slideshow2::gil_compose_frame;
using orvane::media::slideshow2::gil_photo_position;
namespace gil = boost::gil;

// The compositor's formula, one pixel at a time, as the header states it.
void reference_apply(const gil::rgb8_view_t& frame, const gil_photo_position& layer)
{
    if (!std::isfinite(layer.alpha))
        return;
    const auto& m = layer.transform;
    const double a = m[0], b = m[1], c = m[2], d = m[3], tx = m[4], ty = m[5];
    const double det = a * d - c * b;
    const double alpha = layer.alpha;
    const auto& photo = layer.photo;
    const int w = static_cast<int>(photo.width()), h = static_cast<int>(photo.height());
    for (int j = 0; j < frame.height(); ++j) {
        for (int i = 0; i < frame.width(); ++i) {
            const double x = (d * (i - tx) - c * (j - ty)) / det;
            const double y = (-b * (i - tx) + a * (j - ty)) / det;
            if (!(x >= 0 && x < w && y >= 0 && y < h))
                continue;
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            const double fx = x - ix, fy = y - iy;
            const int ix1 = ix + 1 < w ? ix + 1 : ix, iy1 = iy + 1 < h ? iy + 1 : iy;
            const double w00 = (1 - fx) * (1 - fy) * alpha;
            const double w10 = fx * (1 - fy) * alpha;
            const double w01 = (1 - fx) * fy * alpha;
            const double w11 = fx * fy * alpha;
            for (int ch = 0; ch < 3; ++ch) {
                double s = frame(i, j)[ch] + (w00 * photo(ix, iy)[ch] + w10 * photo(ix1, iy)[ch] +
                                              w01 * photo(ix, iy1)[ch] + w11 * photo(ix1, iy1)[ch]);
                s = s < 0 ? 0 : s > 255 ? 255 : s;
                frame(i, j)[ch] = static_cast<std::uint8_t>(static_cast<int>(s));
            }
        }
    }
}

gil::rgb8_image_t noise_image(int width, int height, unsigned seed)
{
    gil::rgb8_image_t image(width, height);
    std::mt19937 random(seed);
    for (auto& pixel : gil::view(image))
        for (int ch = 0; ch < 3; ++ch)
            pixel[ch] = static_cast<std::uint8_t>(random());
    return image;
}

std::string bytes_of(const gil::rgb8_image_t& image)
{
    std::string bytes;
    const auto v = gil::const_view(image);
    for (int y = 0; y < v.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(&v.row_begin(y)[0]), static_cast<std::size_t>(v.width()) * 3);
    return bytes;
}

// Index of the first differing byte, as "x,y channel", or "" when equal.
std::string first_difference(const gil::rgb8_image_t& got, const gil::rgb8_image_t& want)
{
    const std::string g = bytes_of(got), w = bytes_of(want);
    const auto width = static_cast<std::size_t>(got.width());
    for (std::size_t k = 0; k < g.size(); ++k)
        if (g[k] != w[k])
            return std::to_string(k / 3 % width) + "," + std::to_string(k / 3 / width) + " channel " +
                   std::to_string(k % 3) + ": " + std::to_string(std::uint8_t(g[k])) + " instead of " +
                   std::to_string(std::uint8_t(w[k]));
    return {};
}

struct placement_case {
    const char* name;
    std::array<double, 6> transform;
    double alpha;
};

// Scales, offsets that leave the photo partly outside, rotation and shear
// (b, c ≠ 0), mirroring, weights above 1 (saturation) and below 0.
const placement_case placements[] = {
    {"identity", {1, 0, 0, 1, 0, 0}, 1},
    {"cover", {2.37, 0, 0, 2.37, -3.25, -1.5}, 1},
    {"kenBurnsMidway", {1.0173, 0, 0, 1.0173, -0.731, -2.0625}, 0.4545},
    {"partlyOutside", {0.61, 0, 0, 0.61, 7.5, -2.25}, 1.0 / 11},
    {"rotated", {0.866, 0.5, -0.5, 0.866, 6, -3}, 0.8},
    {"sheared", {1.3, 0.2, 0.7, 0.9, -4, 1}, 1},
    {"mirrored", {-1.5, 0, 0, 1.25, 30, 0}, 1},
    {"saturating", {1.7, 0, 0, 1.7, 0, 0}, 3.5},
    {"negativeWeight", {1.1, 0, 0, 1.1, -1, -1}, -0.6},
    {"singular", {1, 2, 1, 2, 0, 0}, 1},
    {"weightNotANumber", {1, 0, 0, 1, 0, 0}, std::numeric_limits<double>::quiet_NaN()},
};

class ComposeMatchesReference : public testing::TestWithParam<placement_case> {};

TEST_P(ComposeMatchesReference, OnSmallFrames)
{
    const placement_case& placement = GetParam();
    // Photo sizes include a single pixel and a single row (last row = first).
    const std::pair<int, int> photos[] = {{13, 9}, {1, 1}, {40, 1}, {6, 17}};
    unsigned seed = 1;
    for (const auto& [pw, ph] : photos) {
        const gil::rgb8_image_t photo = noise_image(pw, ph, seed++);
        gil_photo_position layer{gil::const_view(photo), placement.transform, placement.alpha};

        gil::rgb8_image_t got = noise_image(23, 15, seed++);
        gil::rgb8_image_t want = got;
        gil_compose_frame(got).apply(layer);
        reference_apply(gil::view(want), layer);
        EXPECT_EQ(first_difference(got, want), "") << "photo " << pw << "x" << ph;
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, ComposeMatchesReference, testing::ValuesIn(placements),
                         [](const auto& info) { return std::string(info.param.name); });

// A cross-fade on a frame large enough for the row bands to go to several
// threads and for rows to span several column chunks: clear, then both
// layers added, byte for byte as the reference.
TEST(ComposeFrame, CrossFadeOnThreadsMatchesReference)
{
    const gil::rgb8_image_t outgoing = noise_image(401, 233, 7), incoming = noise_image(190, 260, 8);
    const std::vector<gil_photo_position> layers = {
        {gil::const_view(outgoing), {1.0471, 0, 0, 1.0471, -9.31, -2.6}, 0.27272727272727271},
        {gil::const_view(incoming), {1.5793, 0, 0, 1.5793, 60.5, -20.125}, 0.81818181818181823},
    };
    gil::rgb8_image_t got = noise_image(420, 250, 9);
    gil::rgb8_image_t want(420, 250);
    gil::fill_pixels(gil::view(want), gil::rgb8_pixel_t(0, 0, 0));
    gil_compose_frame compose(got);
    compose.compose(layers);
    for (const auto& layer : layers)
        reference_apply(gil::view(want), layer);
    EXPECT_EQ(first_difference(got, want), "");
    EXPECT_EQ(compose.apply_count(), 2u);
}

// Worked by hand: a 2×1 photo, black and grey 200, scaled ×2 into a 4×1
// frame. x = i/2, so column 1 is halfway (100) and column 3 samples past the
// last photo column, whose right neighbour is itself (200, not a blend with
// whatever lies beyond).
TEST(ComposeFrame, BilinearWeightsAndLastColumn)
{
    gil::rgb8_image_t photo(2, 1);
    gil::view(photo)(0, 0) = gil::rgb8_pixel_t(0, 0, 0);
    gil::view(photo)(1, 0) = gil::rgb8_pixel_t(200, 200, 200);
    gil::rgb8_image_t frame(5, 1);
    gil::fill_pixels(gil::view(frame), gil::rgb8_pixel_t(9, 9, 9));
    gil_compose_frame(frame).apply({gil::const_view(photo), {2, 0, 0, 2, 0, 0}, 1});
    const auto v = gil::const_view(frame);
    EXPECT_EQ(int(v(0, 0)[0]), 9);     // 9 + 0
    EXPECT_EQ(int(v(1, 0)[0]), 109);   // 9 + 100
    EXPECT_EQ(int(v(2, 0)[0]), 209);
    EXPECT_EQ(int(v(3, 0)[0]), 209);
    EXPECT_EQ(int(v(4, 0)[0]), 9);     // x = 2 lies outside: unchanged
}

TEST(ComposeFrame, TwoWeightedPhotosAddAndSaturate)
{
    gil::rgb8_image_t photo(3, 2);
    gil::fill_pixels(gil::view(photo), gil::rgb8_pixel_t(200, 100, 10));
    gil::rgb8_image_t frame(3, 2);
    gil_compose_frame compose(frame);
    const gil_photo_position half{gil::const_view(photo), {1, 0, 0, 1, 0, 0}, 0.75};
    compose.compose({half, half});
    // 150 + 150 saturates; 75 + 75; each layer is stored truncated, so
    // blue is 7 after the first and 7 + 7.5 → 14 after the second.
    EXPECT_EQ(gil::const_view(frame)(2, 1), gil::rgb8_pixel_t(255, 150, 14));
    compose.clear();
    EXPECT_EQ(gil::const_view(frame)(2, 1), gil::rgb8_pixel_t(0, 0, 0));
}

// The same comparisons through the narrower loops a processor without
// AVX-512 or without AVX2 takes: this program again, told to take them (the
// filter keeps this case out of those runs).
TEST(ComposeFrame, NarrowerLoopsMatchReferenceToo)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const char* narrower : {"ORVANE_COMPOSE_NO_AVX512=1", "ORVANE_COMPOSE_NO_AVX2=1"}) {
        const framory::test::ProcessResult run = framory::test::runProcess(
            {"env", narrower, self, "--gtest_filter=*ComposeMatchesReference*:ComposeFrame.*:-*NarrowerLoops*"});
        EXPECT_EQ(run.exitCode, 0) << narrower << run.output << run.errors;
        EXPECT_NE(run.output.find("[  PASSED  ]"), std::string::npos) << narrower << run.output;
        EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << narrower << run.output;
    }
}

TEST(ComposeFrame, LogsAverageRateWhenDestroyed)
{
    framory::test::LogCapture info(orvane::orv_log_info);
    gil::rgb8_image_t photo(2, 2), frame(4, 4);
    {
        gil_compose_frame compose(frame);
        compose.apply({gil::const_view(photo), {1, 0, 0, 1, 0, 0}, 1});
    }
    EXPECT_NE(info.text().find("[gil_compose_frame] avg fps : "), std::string::npos) << info.text();
    {
        framory::test::LogCapture quiet(orvane::orv_log_info);
        gil_compose_frame unused(frame);
        unused.clear();
        EXPECT_EQ(quiet.text(), "");
    }
}

} // namespace
