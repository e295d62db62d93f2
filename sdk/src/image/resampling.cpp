#include "image/resampling.h"

#include <boost/gil/algorithm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The bicubic sum of a pixel is first evaluated in single precision and
// separably (each source row across, then four filtered rows down): a
// fraction of the 16 double-precision products per channel. Both evaluations
// approximate the same real sum Σ kx·ky·v. Each axis has Σ|k| ≤ 1.5 (the two
// negative lobes weigh f·(1-f) together) and |v| ≤ 255, so the float sum,
// about ten roundings deep, is within 10 · 2^-24 · 255 · 1.5² < 3.5e-4 of it
// and the double sum within 1e-11. Where the float sum lies farther than
// `margin` from every point at which the stored byte changes (the whole
// numbers and the clamps; the margin leaves room for rounding the interval
// ends), the double sum stores the same byte; elsewhere the pixel is summed
// in double precision as the sampler does.
constexpr double margin = 1.0 / 512;

// Red, green, blue and one lane that is computed and never stored: one SIMD
// register per pixel.
using pixel4 = float __attribute__((vector_size(16)));
using lanes4 = std::int32_t __attribute__((vector_size(16)));

// The bytes a pixel stores, from its float sums; false when a channel is
// undecided. A channel is decided when its whole interval [low, high] lies
// below 1 (it clamps or truncates to 0), at or above 255, or within one
// whole number (at least 0 then, as high ≥ 1 and the margin is small).
bool decidedPixel(const pixel4& sum, unsigned char* pixel)
{
    const pixel4 low = sum - static_cast<float>(margin), high = sum + static_cast<float>(margin);
    const lanes4 whole = __builtin_convertvector(low, lanes4);
    const lanes4 decided = (high < 1.0f) | (low >= 255.0f) | (whole == __builtin_convertvector(high, lanes4));
    if (!(decided[0] & decided[1] & decided[2]))
        return false;
    const lanes4 stored = whole < 0 ? 0 : whole > 255 ? 255 : whole;
    pixel[0] = static_cast<unsigned char>(stored[0]);
    pixel[1] = static_cast<unsigned char>(stored[1]);
    pixel[2] = static_cast<unsigned char>(stored[2]);
    return true;
}

// Source rows filtered across for every output column, each once: the rows
// an output row reads lie within four consecutive indices, so a ring of four
// keyed by index mod 4 keeps them while the output rows move down.
class row_filter {
public:
    row_filter(const boost::gil::rgb8c_view_t& src, const std::vector<bicubic_taps>& columns)
        : src_(src), channels_(static_cast<std::size_t>(src.width()) * 3 + 1),
          filtered_(columns.size() * 4), columns_(columns.size())
    {
        for (std::size_t u = 0; u < columns.size(); ++u) {
            if (!columns[u].inside(src.width()))
                continue;   // zero weights on channel 0: a sum that is never stored
            for (int i = 0; i < 4; ++i) {
                columns_[u].weight[i] = static_cast<float>(columns[u].weight[i]);
                columns_[u].channel[i] = static_cast<std::int32_t>(columns[u].index[i] * 3);
            }
        }
    }

    const pixel4* row(std::ptrdiff_t y)
    {
        const std::size_t slot = static_cast<std::size_t>(y) & 3;
        pixel4* out = filtered_.data() + slot * columns_.size();
        if (held_[slot] == y)
            return out;
        held_[slot] = y;
        // As floats, channel after channel; one spare float lets the last
        // pixel load four lanes.
        const unsigned char* bytes = boost::gil::interleaved_view_get_raw_data(src_) + y * src_.pixels().row_size();
        const std::size_t count = channels_.size() - 1;
        for (std::size_t i = 0; i < count; ++i)
            channels_[i] = bytes[i];
        const float* in = channels_.data();
        for (std::size_t u = 0; u < columns_.size(); ++u) {
            const column& c = columns_[u];
            out[u] = c.weight[0] * load(in + c.channel[0]) + c.weight[1] * load(in + c.channel[1])
                     + c.weight[2] * load(in + c.channel[2]) + c.weight[3] * load(in + c.channel[3]);
        }
        return out;
    }

private:
    struct column {
        float weight[4] = {};
        std::int32_t channel[4] = {};   // first float of the tap's pixel
    };

    static pixel4 load(const float* at)
    {
        pixel4 lanes;
        std::memcpy(&lanes, at, sizeof lanes);
        return lanes;
    }

    boost::gil::rgb8c_view_t src_;
    std::vector<float> channels_;
    std::vector<pixel4> filtered_;
    std::vector<column> columns_;
    std::ptrdiff_t held_[4] = {-1, -1, -1, -1};
};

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
    // The unturned output: the scaled size rounded to the nearest pixel.
    // Truncated, 270 x 338 (a 1080 x 1350 photo decoded at 1/4) scaled to
    // 300 high would be 239 wide, where the photo itself gives 240.
    const auto width = static_cast<std::ptrdiff_t>(std::lround(src.width() * scale));
    const auto height = static_cast<std::ptrdiff_t>(std::lround(src.height() * scale));
    const bool swap = rotate::is_swap_sides(rotation);
    dst.recreate(swap ? height : width, swap ? width : height);
    if (width <= 0 || height <= 0)
        return;

    const auto columns = axisTaps(width, scale, src.width());
    const auto rows = axisTaps(height, scale, src.height());
    row_filter filter(src, columns);

    // Exact quarter turns: output (x, y) shows unturned (u, v) =
    //   90°: (y, height-1-x)   180°: (width-1-x, height-1-y)   270°: (width-1-y, x).
    // Pixel indices map onto pixel indices, so no row or column falls outside
    // the source. The pass runs along unturned rows; `step` leads from the
    // output pixel of (u, v) to that of (u + 1, v).
    const auto out = boost::gil::view(dst);
    unsigned char* const origin = boost::gil::interleaved_view_get_raw_data(out);
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(out.pixels().row_size());
    const int quarterTurns = rotate::rotate_to_int(rotation);
    std::ptrdiff_t step = 3;
    switch (quarterTurns) {
    case 1: step = rowBytes; break;
    case 2: step = -3; break;
    case 3: step = -rowBytes; break;
    default: break;
    }
    for (std::ptrdiff_t v = 0; v < height; ++v) {
        unsigned char* first = origin;   // the output pixel of (0, v)
        switch (quarterTurns) {
        case 1: first += (height - 1 - v) * 3; break;
        case 2: first += (height - 1 - v) * rowBytes + (width - 1) * 3; break;
        case 3: first += v * 3 + (width - 1) * rowBytes; break;
        default: first += v * rowBytes; break;
        }
        const bicubic_taps& ys = rows[v];
        if (!ys.inside(src.height())) {
            for (std::ptrdiff_t u = 0; u < width; ++u)
                std::fill_n(first + u * step, 3, 0);
            continue;
        }
        const pixel4* across[4];
        for (int j = 0; j < 4; ++j)
            across[j] = filter.row(ys.index[j]);
        const auto k0 = static_cast<float>(ys.weight[0]), k1 = static_cast<float>(ys.weight[1]);
        const auto k2 = static_cast<float>(ys.weight[2]), k3 = static_cast<float>(ys.weight[3]);
        for (std::ptrdiff_t u = 0; u < width; ++u) {
            unsigned char* const pixel = first + u * step;
            const bicubic_taps& xs = columns[u];
            if (!xs.inside(src.width())) {
                std::fill_n(pixel, 3, 0);
                continue;
            }
            const pixel4 sum = k0 * across[0][u] + k1 * across[1][u] + k2 * across[2][u] + k3 * across[3][u];
            if (!decidedPixel(sum, pixel)) {
                boost::gil::rgb8_pixel_t exact(0, 0, 0);
                accumulate(src, xs, ys, exact, 1.0f);
                std::copy(&exact[0], &exact[0] + 3, pixel);
            }
        }
    }
}

} // namespace orvane::image::gil
