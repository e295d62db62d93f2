/*
 * Checks the separable smoothing code: the tap counts and weights of gaussian_kernel, the row
 * correlation pass under each boundary option, the column pass that convolves (kernel reversed),
 * and smooth_in_place, which must match a row pass followed by a column pass. The images are small
 * uniform or formula-filled rgb8 images, so expected values can be worked out by hand. Weighted
 * sums are stored truncated, not rounded: 31.9 becomes 31 and 50.5 becomes 50.
 */
#include "image/smoothing.h"

#include "support/jpeg_fixtures.h"

#include <boost/gil/algorithm.hpp>
#include <boost/gil/image.hpp>
#include <gtest/gtest.h>

#include <cfloat>
#include <numeric>

namespace {

namespace gil = boost::gil;
namespace fx = framory::test::image;
using namespace orvane::image::gil;

// Copies the taps of a kernel_1d into a vector so the tests can sum them with std::accumulate and
// index them from both ends.
std::vector<double> weights(const kernel_1d& kernel)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < kernel.size(); ++i)
        out.push_back(kernel[i]);
    return out;
}

TEST(GaussianKernel, SizeFollowsSigma)
{
    struct Case { double sigma; std::size_t size; };
    // Tap counts stay odd and grow with sigma: 0.62 still gives 3 but 0.63 gives 5, and 0.98 gives
    // 5 but 0.99 gives 7. A zero or vanishing sigma still yields 3 taps, and -0.75 gives the same
    // 5 taps as 0.75, so only the magnitude counts.
    const Case cases[] = {{0.0, 3}, {1e-20, 3}, {0.0633, 3}, {0.5, 3}, {0.62, 3}, {0.63, 5}, {0.75, 5},
                          {0.98, 5}, {0.99, 7}, {1.0, 7}, {2.0, 11}, {3.0, 15}, {-0.75, 5}};
    for (const Case& c : cases) {
        const kernel_1d kernel = gaussian_kernel(c.sigma);
        EXPECT_EQ(kernel.size(), c.size) << c.sigma;
        // The centre is always the middle tap, e.g. 7 / 2 = 3 for sigma 1.0.
        EXPECT_EQ(kernel.centre(), c.size / 2) << c.sigma;
        const auto w = weights(kernel);
        // Weights sum to 1 and mirror each other around the centre, so a flat image keeps its
        // level when the border is extended with constants.
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-12) << c.sigma;
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_DOUBLE_EQ(w[i], w[w.size() - 1 - i]) << c.sigma;
    }
}

TEST(GaussianKernel, Weights)
{
    const double tolerance = 5e-5;
    // At sigma 0.0633 the outer taps fall below 1e-9, so the three-tap kernel is in effect the
    // identity (0, 1, 0).
    const auto identity = weights(gaussian_kernel(0.0633));
    EXPECT_NEAR(identity[0], 0.0, 1e-9);
    EXPECT_NEAR(identity[1], 1.0, 1e-9);

    // Only the first two taps are checked because the third mirrors the first; 0.10651 + 0.78699 +
    // 0.10651 = 1.00001, within the 5e-5 tolerance.
    const auto half = weights(gaussian_kernel(0.5));
    EXPECT_NEAR(half[0], 0.10651, tolerance);
    EXPECT_NEAR(half[1], 0.78699, tolerance);

    const auto threeQuarters = weights(gaussian_kernel(0.75));
    EXPECT_NEAR(threeQuarters[0], 0.0152, tolerance);
    EXPECT_NEAR(threeQuarters[1], 0.21875, tolerance);
    EXPECT_NEAR(threeQuarters[2], 0.5321, tolerance);

    // The outermost of the seven taps at sigma 1.0 carries only 0.00443 of the weight.
    EXPECT_NEAR(weights(gaussian_kernel(1.0)).front(), 0.00443, tolerance);
}

// Builds a width × height rgb8 image with every channel of every pixel set to value.
gil::rgb8_image_t uniform(int width, int height, unsigned char value)
{
    gil::rgb8_image_t img(width, height);
    gil::fill_pixels(gil::view(img), gil::rgb8_pixel_t(value, value, value));
    return img;
}

TEST(CorrelateRows, BoundaryOptions)
{
    const kernel_1d kernel = gaussian_kernel(0.5);   // 0.10651, 0.78699, 0.10651
    struct Case { convolve_boundary_option option; int first, middle, last; };
    // All source pixels are 200, so the border pixel under extend_zero sees one black neighbour:
    // 200 × (0.78699 + 0.10651) = 178.7, stored as 178. output_zero writes 0 at the border,
    // output_ignore leaves the destination's earlier 7 there, and the interior pixel at x = 3 is
    // 200 in every case.
    const Case cases[] = {
        {convolve_option_extend_zero, 178, 200, 178},       // filtered against black
        {convolve_option_extend_constant, 200, 200, 200},  // no darker border
        {convolve_option_output_zero, 0, 200, 0},
        {convolve_option_output_ignore, 7, 200, 7},
    };
    for (const Case& c : cases) {
        auto src = uniform(6, 2, 200);
        // The destination starts at 7 rather than 0 so that the untouched border of output_ignore
        // can be told apart from output_zero.
        auto dst = uniform(6, 2, 7);
        detail::correlate_rows_imp(gil::const_view(src), kernel, gil::view(dst), c.option);
        const auto row = gil::const_view(dst);
        // Each channel is sampled at a different pixel, so one case checks the first column, an
        // interior pixel and the last column of the second row.
        EXPECT_EQ(int(row(0, 0)[0]), c.first) << c.option;
        EXPECT_EQ(int(row(3, 0)[1]), c.middle) << c.option;
        EXPECT_EQ(int(row(5, 1)[2]), c.last) << c.option;
    }
}

TEST(CorrelateRows, RowNarrowerThanKernel)
{
    // With 15 taps (centre 7) and a 4-pixel row, every output pixel is within reach of an edge.
    // output_zero clears it and output_ignore keeps the 9. extend_constant pads with 200 and
    // yields about 200, since truncation may lose 1.
    const kernel_1d kernel = gaussian_kernel(3.0);   // 15 taps
    auto zeroed = uniform(4, 1, 9);
    detail::correlate_rows_imp(gil::const_view(uniform(4, 1, 200)), kernel, gil::view(zeroed),
                               convolve_option_output_zero);
    EXPECT_EQ(int(gil::const_view(zeroed)(3, 0)[0]), 0);
    auto kept = uniform(4, 1, 9);
    detail::correlate_rows_imp(gil::const_view(uniform(4, 1, 200)), kernel, gil::view(kept),
                               convolve_option_output_ignore);
    EXPECT_EQ(int(gil::const_view(kept)(3, 0)[0]), 9);
    auto extended = uniform(4, 1, 9);
    detail::correlate_rows_imp(gil::const_view(uniform(4, 1, 200)), kernel, gil::view(extended),
                               convolve_option_extend_constant);
    EXPECT_NEAR(int(gil::const_view(extended)(0, 0)[0]), 200, 1);
}

TEST(CorrelateRows, SingleWeightTruncates)
{
    // One tap of 0.5 at centre 0 only scales each pixel: 101 × 0.5 = 50.5, truncated to 50. The
    // source and destination are the same view here.
    auto img = uniform(3, 2, 101);
    detail::correlate_rows_imp(gil::const_view(img), kernel_1d({0.5}, 0), gil::view(img),
                               convolve_option_extend_zero);
    EXPECT_EQ(int(gil::const_view(img)(2, 1)[0]), 50);
}

TEST(CorrelateRows, InPlaceEqualsSeparateDestination)
{
    // A non-uniform pattern, so reading a neighbour that the in-place pass has already overwritten
    // would show up as a difference.
    gil::rgb8_image_t img(9, 3);
    auto v = gil::view(img);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            v(x, y) = gil::rgb8_pixel_t((x * 29) % 256, (y * 71 + x) % 256, (x * x) % 256);
    // An asymmetric three-tap kernel, so a pass that swapped left and right neighbours would also
    // differ.
    const kernel_1d kernel({0.2, 0.5, 0.3}, 1);
    gil::rgb8_image_t separate(9, 3);
    detail::correlate_rows_imp(gil::const_view(img), kernel, gil::view(separate), convolve_option_extend_constant);
    // The same pass with the source also being the destination must give the separately written
    // result, so each output must come from original neighbours and not from ones already written.
    detail::correlate_rows_imp(gil::view(img), kernel, gil::view(img), convolve_option_extend_constant);
    EXPECT_TRUE(gil::equal_pixels(gil::const_view(img), gil::const_view(separate)));
    // x = 1 of row 0: 0.2 × 0 + 0.5 × 29 + 0.3 × 58 = 31.9 → 31.
    EXPECT_EQ(int(gil::const_view(separate)(1, 0)[0]), 31);
}

TEST(ConvolveCols, ConvolvesDownColumnsWithTheKernelReversed)
{
    // A single bright pixel spreads along its column as the kernel itself
    // (convolution): weights (0.1, 0.2, 0.7) around centre 1 put 0.1 above
    // and 0.7 below it. Correlation would mirror them.
    gil::rgb8_image_t img(3, 5);
    gil::fill_pixels(gil::view(img), gil::rgb8_pixel_t(0, 0, 0));
    gil::view(img)(1, 2) = gil::rgb8_pixel_t(100, 100, 100);
    // Runs in place with extend_zero, so rows above and below the image count as black.
    convolve_cols(gil::view(img), kernel_1d({0.1, 0.2, 0.7}, 1), gil::view(img), convolve_option_extend_zero);
    const auto v = gil::const_view(img);
    EXPECT_EQ(int(v(1, 1)[0]), 10);
    EXPECT_EQ(int(v(1, 2)[0]), 20);
    EXPECT_EQ(int(v(1, 3)[0]), 70);
    // Column 0 stays black because the pass only mixes pixels within one column. Row 0 lies two
    // rows above the bright pixel, beyond the one row each side that the kernel reaches.
    EXPECT_EQ(int(v(0, 2)[0]), 0);
    EXPECT_EQ(int(v(1, 0)[0]), 0);
}

TEST(ConvolveCols, InPlaceRowPassEqualsCorrelatingEachColumn)
{
    gil::rgb8_image_t img(7, 11);
    auto v = gil::view(img);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x)
            v(x, y) = gil::rgb8_pixel_t((x * 37 + y * 11) % 256, (y * y * 13) % 256, (x * y * 7 + 90) % 256);
    // Five taps with centre 1 reach one row on one side and three on the other, so a wrong
    // reversal of the kernel or its centre would show.
    const kernel_1d kernel({0.05, 0.15, 0.5, 0.2, 0.1}, 1);
    for (auto option : {convolve_option_extend_zero, convolve_option_extend_constant}) {
        gil::rgb8_image_t byColumn(img), inPlace(img);
        // Transposing both views turns columns into rows, and correlating with the reversed kernel
        // is convolving, so this is the column pass done by the row code.
        detail::correlate_rows_imp(gil::transposed_view(gil::const_view(img)), kernel.reversed(),
                                   gil::transposed_view(gil::view(byColumn)), option);
        // Gets the kernel unreversed, since convolve_cols convolves by itself.
        convolve_cols(gil::view(inPlace), kernel, gil::view(inPlace), option);
        EXPECT_TRUE(gil::equal_pixels(gil::const_view(inPlace), gil::const_view(byColumn))) << option;
    }
}

TEST(SmoothInPlace, EqualsTheRowPassThenTheColumnPass)
{
    // Centred and off-centre kernels, one weight, and negative lobes whose
    // sums leave 0…255 (stored as their low byte, as the passes store them).
    const kernel_1d kernels[] = {gaussian_kernel(0.37), gaussian_kernel(0.75), gaussian_kernel(2.0),
                                 kernel_1d({0.5}, 0), kernel_1d({0.05, 0.15, 0.5, 0.2, 0.1}, 1),
                                 kernel_1d({0.2, 0.3, 0.5}, 2), kernel_1d({-0.1, 1.3, -0.1}, 1)};
    struct Size { int width, height; };
    // Sizes include a single pixel, one-pixel-wide and one-pixel-high strips, and sides shorter
    // than the 11 taps of the sigma 2.0 kernel.
    const Size sizes[] = {{1, 1}, {2, 9}, {13, 1}, {37, 23}, {6, 40}};
    for (const kernel_1d& kernel : kernels)
        for (const Size size : sizes) {
            const auto src = fx::noisyWithFlatPatches(size.width, size.height);
            gil::rgb8_image_t expected(src), smoothed(src);
            // The reference convolves rows (correlating with the reversed kernel) and then
            // columns, both with extend_constant borders. smooth_in_place takes no boundary
            // option, so it must match exactly this sequence.
            detail::correlate_rows_imp(gil::view(expected), kernel.reversed(), gil::view(expected),
                                       convolve_option_extend_constant);
            convolve_cols(gil::view(expected), kernel, gil::view(expected), convolve_option_extend_constant);
            smooth_in_place(gil::view(smoothed), kernel);
            EXPECT_TRUE(fx::samePixels(gil::const_view(smoothed), gil::const_view(expected)))
                << kernel.size() << " taps, centre " << kernel.centre() << ", " << size.width << "x" << size.height;
        }
}

} // namespace
