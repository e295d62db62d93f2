#include "image/resampling.h"

#include <boost/gil/algorithm.hpp>

#include <cmath>
#include <vector>

namespace orvane::image::gil {

namespace detail {
#define ORVANE_CHANNEL_ROW(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, \
                              n + 12, n + 13, n + 14, n + 15
const double channel_value[256] = {
    ORVANE_CHANNEL_ROW(0),   ORVANE_CHANNEL_ROW(16),  ORVANE_CHANNEL_ROW(32),  ORVANE_CHANNEL_ROW(48),
    ORVANE_CHANNEL_ROW(64),  ORVANE_CHANNEL_ROW(80),  ORVANE_CHANNEL_ROW(96),  ORVANE_CHANNEL_ROW(112),
    ORVANE_CHANNEL_ROW(128), ORVANE_CHANNEL_ROW(144), ORVANE_CHANNEL_ROW(160), ORVANE_CHANNEL_ROW(176),
    ORVANE_CHANNEL_ROW(192), ORVANE_CHANNEL_ROW(208), ORVANE_CHANNEL_ROW(224), ORVANE_CHANNEL_ROW(240)};
#undef ORVANE_CHANNEL_ROW
} // namespace detail

namespace {

// Keys' cubic convolution kernel with a = -1.
double cubic(double t)
{
    const double u = std::fabs(t);
    if (u < 1)
        return (t * t - u - 1) * (u - 1);
    return (1 - u) * (u - 2) * (u - 2);
}

std::vector<bicubic_taps> axisTaps(std::ptrdiff_t outputs, double scale, std::ptrdiff_t extent)
{
    std::vector<bicubic_taps> taps(outputs);
    for (std::ptrdiff_t i = 0; i < outputs; ++i)
        taps[i] = bicubic_taps(i / scale, extent);
    return taps;
}

} // namespace

bicubic_taps::bicubic_taps(double coordinate, std::ptrdiff_t extent)
    : base(coordinate >= 0 ? static_cast<std::ptrdiff_t>(coordinate)
                           : static_cast<std::ptrdiff_t>(coordinate - 1))
{
    for (int i = 0; i < 4; ++i) {
        const std::ptrdiff_t at = base - 1 + i;
        index[i] = at < 0 || at >= extent ? base : at;
        weight[i] = cubic(coordinate - at);
    }
}

void resample(const boost::gil::rgb8c_view_t& src, double scale, image_transform::rotate::type rotation,
              boost::gil::rgb8_image_t& dst)
{
    using rotate = image_transform::rotate;
    // The unturned output: the scaled size truncated toward zero.
    const auto width = static_cast<std::ptrdiff_t>(src.width() * scale);
    const auto height = static_cast<std::ptrdiff_t>(src.height() * scale);
    const bool swap = rotate::is_swap_sides(rotation);
    dst.recreate(swap ? height : width, swap ? width : height);
    const auto out = boost::gil::view(dst);
    boost::gil::fill_pixels(out, boost::gil::rgb8_pixel_t(0, 0, 0));
    if (width <= 0 || height <= 0)
        return;

    // Exact quarter turns: output (x, y) shows unturned (u, v) =
    //   90°: (y, height-1-x)   180°: (width-1-x, height-1-y)   270°: (width-1-y, x).
    // Pixel indices map onto pixel indices, so no row or column falls outside
    // the source.
    const auto columns = axisTaps(width, scale, src.width());
    const auto rows = axisTaps(height, scale, src.height());
    const int quarterTurns = rotate::rotate_to_int(rotation);
    for (std::ptrdiff_t y = 0; y < out.height(); ++y) {
        auto pixel = out.row_begin(y);
        for (std::ptrdiff_t x = 0; x < out.width(); ++x) {
            std::ptrdiff_t u = x, v = y;
            switch (quarterTurns) {
            case 1: u = y; v = height - 1 - x; break;
            case 2: u = width - 1 - x; v = height - 1 - y; break;
            case 3: u = width - 1 - y; v = x; break;
            default: break;
            }
            if (columns[u].inside(src.width()) && rows[v].inside(src.height()))
                accumulate(src, columns[u], rows[v], pixel[x], 1.0f);
        }
    }
}

} // namespace orvane::image::gil
