#include "image/smoothing.h"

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

} // namespace orvane::image::gil
