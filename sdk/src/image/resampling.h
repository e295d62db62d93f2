#pragma once
// Bicubic sampling of 8-bit RGB views (Keys' cubic convolution, a = -1) and
// the one affine pass that scales and turns a decoded photo into its output.

#include "orvane/image/image_transform.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

#include <cstddef>

namespace orvane::image::gil {

struct bicubic_sampler {};

// The four taps of one axis around a coordinate: the source column (or row)
// each reads and its weight. Taps outside the source read index `base`
// itself, with the weight of their own distance.
struct bicubic_taps {
    std::ptrdiff_t base = 0;   // floor of the coordinate
    std::ptrdiff_t index[4] = {};
    double weight[4] = {};

    bicubic_taps() = default;
    bicubic_taps(double coordinate, std::ptrdiff_t extent);
    bool inside(std::ptrdiff_t extent) const { return base >= 0 && base < extent; }
};

namespace detail {
// Channel values as doubles: a table load is cheaper than a conversion.
extern const double channel_value[256];
}

// Adds Σ kx × ky × weight × source to each channel, rows outer and columns
// inner, starting from the destination's value; clamps to 0…255 and
// truncates toward zero.
template <typename View, typename Pixel>
void accumulate(const View& src, const bicubic_taps& xs, const bicubic_taps& ys, Pixel& dst, float weight)
{
    const double* value = detail::channel_value;
    double sum0 = value[dst[0]], sum1 = value[dst[1]], sum2 = value[dst[2]];
    for (int j = 0; j < 4; ++j) {
        const auto row = src.row_begin(ys.index[j]);
        const double ky = ys.weight[j];
        for (int i = 0; i < 4; ++i) {
            const double k = xs.weight[i] * ky * weight;
            const auto& p = row[xs.index[i]];
            sum0 += k * value[p[0]];
            sum1 += k * value[p[1]];
            sum2 += k * value[p[2]];
        }
    }
    const double sums[3] = {sum0, sum1, sum2};
    for (int c = 0; c < 3; ++c)
        dst[c] = sums[c] >= 255 ? 255 : sums[c] < 0 ? 0 : static_cast<int>(sums[c]);
}

// Writes dst from the source around (x, y); false, writing nothing, when the
// point lies outside the source.
template <typename View, typename Point, typename Pixel>
bool sample(bicubic_sampler, const View& src, const Point& point, Pixel& dst, float weight)
{
    const bicubic_taps xs(point.x, src.width());
    const bicubic_taps ys(point.y, src.height());
    if (!xs.inside(src.width()) || !ys.inside(src.height()))
        return false;
    accumulate(src, xs, ys, dst, weight);
    return true;
}

// Scales src by `scale` and turns it by `rotation` into dst, which is resized
// to the rounded size of the scaled, turned picture and filled bicubically.
// Output pixel (x, y) samples source (u / scale, v / scale), where (u, v) is
// the pixel of the unturned output that the quarter turn brings to (x, y).
void resample(const boost::gil::rgb8c_view_t& src, double scale, image_transform::rotate::type rotation,
              boost::gil::rgb8_image_t& dst);

} // namespace orvane::image::gil
