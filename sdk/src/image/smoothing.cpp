#include "image/smoothing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orvane::image::gil {

namespace {

constexpr double sqrtTwoPi = 2.5066282746310007;
constexpr double edgeLimit = 1.0 / 255.0;   // an edge weight below one 8-bit step

// 1/x, with ±2^52 for arguments not above DBL_EPSILON.
double guardedReciprocal(double x)
{
    if (x > DBL_EPSILON)
        return 1.0 / x;
    return (x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0) * 4503599627370496.0;
}

// Odd tap count: the first size whose two outermost weights are below one
// 8-bit step (or DBL_EPSILON), less two.
std::size_t gaussianSize(double sigma)
{
    if (sigma <= DBL_EPSILON)
        return 3;
    const double exponentScale = guardedReciprocal(2 * sigma * sigma);
    const double norm = guardedReciprocal(sqrtTwoPi * sigma);
    auto g = [&](double x) { return std::exp(-x * x * exponentScale) * norm; };
    for (std::size_t size = 5;; size += 2) {
        const int half = static_cast<int>(size / 2);
        double sum = 0;
        for (int x = -half; x <= half; ++x)
            sum += g(x);
        const double edge = g(half) / sum;
        if (edge < edgeLimit || edge < DBL_EPSILON)
            return size - 2;
    }
}

// A sum as the passes store it: truncated toward zero, then narrowed to a
// byte.
unsigned char stored(float sum)
{
    return static_cast<unsigned char>(static_cast<int>(sum));
}

// out[i] = the stored Σ weights[j] × taps[j][i], j ascending, accumulated
// from zero in single precision as detail::weighted_sum does, but in
// registers: a tap count known at compile time lets the loop over i run in
// SIMD lanes. The output never overlaps the taps.
template <std::size_t Taps, typename Out>
inline __attribute__((always_inline)) void correlateStored(const std::vector<float>& weights,
                                                           const float* const* taps, std::size_t count,
                                                           Out* __restrict out)
{
    float weight[Taps];
    const float* in[Taps];
    for (std::size_t j = 0; j < Taps; ++j) {
        weight[j] = weights[j];
        in[j] = taps[j];
    }
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < Taps; ++j)
            sum += weight[j] * in[j][i];
        out[i] = stored(sum);
    }
}

template <typename Out>
inline __attribute__((always_inline)) void correlateAnyStored(const std::vector<float>& weights,
                                                              const float* const* taps, std::size_t count,
                                                              Out* out)
{
    switch (weights.size()) {
    case 3: correlateStored<3>(weights, taps, count, out); break;
    case 5: correlateStored<5>(weights, taps, count, out); break;
    case 7: correlateStored<7>(weights, taps, count, out); break;
    default: {
        std::vector<float> sums(count);
        detail::weighted_sum(weights, taps, count, sums.data());
        std::transform(sums.begin(), sums.end(), out, stored);
        break;
    }
    }
}

// Built for AVX2 too, chosen when the processor has it: twice the lanes.
// No fused multiply-add is enabled, so every lane rounds as before.
#define ORVANE_WIDE_SIMD __attribute__((target_clones("avx2", "default")))

ORVANE_WIDE_SIMD void correlateRow(const std::vector<float>& weights, const float* const* taps, std::size_t count,
                                   float* out)
{
    correlateAnyStored(weights, taps, count, out);
}

ORVANE_WIDE_SIMD void correlateRow(const std::vector<float>& weights, const float* const* taps, std::size_t count,
                                   unsigned char* out)
{
    correlateAnyStored(weights, taps, count, out);
}

ORVANE_WIDE_SIMD void loadFloats(const unsigned char* bytes, std::size_t count, float* out)
{
    std::copy(bytes, bytes + count, out);
}

#undef ORVANE_WIDE_SIMD

} // namespace

kernel_1d kernel_1d::reversed() const
{
    return kernel_1d(std::vector<double>(weights_.rbegin(), weights_.rend()),
                     weights_.size() - 1 - centre_);
}

kernel_1d gaussian_kernel(double sigma)
{
    const double magnitude = std::fabs(sigma);
    const std::size_t size = gaussianSize(magnitude);
    const double s = magnitude < DBL_EPSILON ? DBL_EPSILON : magnitude;
    const int half = static_cast<int>(size / 2);
    std::vector<double> weights(size);
    double sum = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const double x = static_cast<int>(k) - half;
        weights[k] = std::exp(-x * x / (2 * s * s)) / (sqrtTwoPi * s);
        sum += weights[k];
    }
    for (double& w : weights)
        w /= sum;
    return kernel_1d(std::move(weights), size / 2);
}

void smooth_in_place(const boost::gil::rgb8_view_t& image, const kernel_1d& kernel)
{
    const std::ptrdiff_t width = image.width(), height = image.height();
    if (width == 0 || height == 0)
        return;
    // Both passes correlate with the reversed kernel.
    const kernel_1d correlation = kernel.reversed();
    const std::vector<float> weights = detail::float_weights(correlation);
    const auto size = static_cast<std::ptrdiff_t>(correlation.size());
    const auto centre = static_cast<std::ptrdiff_t>(correlation.centre());
    const auto rowFloats = static_cast<std::size_t>(width) * 3;
    unsigned char* const origin = boost::gil::interleaved_view_get_raw_data(image);
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(image.pixels().row_size());

    // The row with `centre` copies of its first pixel before it and
    // size-1-centre of its last after it.
    std::vector<float> extended(static_cast<std::size_t>(width + size - 1) * 3);
    // Rows after the row pass, as the floats the column pass reads: row r in
    // slot r mod size. Output row y reads rows y-centre … y+size-1-centre,
    // clamped to the image, so the last `size` rows passed are enough.
    std::vector<float> ring(rowFloats * static_cast<std::size_t>(size));
    std::vector<const float*> taps(correlation.size());
    auto slot = [&](std::ptrdiff_t row) { return ring.data() + rowFloats * static_cast<std::size_t>(row % size); };

    auto rowPass = [&](std::ptrdiff_t y) {
        const unsigned char* bytes = origin + y * rowBytes;
        float* row = extended.data() + 3 * centre;
        loadFloats(bytes, rowFloats, row);
        for (std::ptrdiff_t i = 1; i <= centre; ++i)
            std::copy(row, row + 3, row - 3 * i);
        float* const last = row + rowFloats - 3;
        for (std::ptrdiff_t i = 1; i < size - centre; ++i)
            std::copy(last, last + 3, last + 3 * i);
        for (std::ptrdiff_t j = 0; j < size; ++j)
            taps[j] = extended.data() + 3 * j;
        correlateRow(weights, taps.data(), rowFloats, slot(y));
    };

    std::ptrdiff_t passed = 0;   // rows through the row pass
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        for (const std::ptrdiff_t needed = std::min(height, y + size - centre); passed < needed; ++passed)
            rowPass(passed);
        for (std::ptrdiff_t j = 0; j < size; ++j)
            taps[j] = slot(std::clamp<std::ptrdiff_t>(y + j - centre, 0, height - 1));
        correlateRow(weights, taps.data(), rowFloats, origin + y * rowBytes);
    }
}

} // namespace orvane::image::gil
