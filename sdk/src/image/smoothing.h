#pragma once
// Separable smoothing of 8-bit RGB views: the Gaussian kernel whose length
// follows sigma, and row / column correlation that accumulates in single
// precision and truncates toward zero when it stores.

#include <boost/gil/image_view_factory.hpp>
#include <boost/gil/typedefs.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvane::image::gil {

// Weights with the index of the centre weight: left size = centre,
// right size = size - centre - 1.
class kernel_1d {
public:
    kernel_1d(std::vector<double> weights, std::size_t centre)
        : weights_(std::move(weights)), centre_(centre) {}

    std::size_t size() const { return weights_.size(); }
    std::size_t centre() const { return centre_; }
    std::size_t left_size() const { return centre_; }
    std::size_t right_size() const { return weights_.size() - centre_ - 1; }
    double operator[](std::size_t i) const { return weights_[i]; }

    // Weights in reverse order, centre mirrored: correlation with it is
    // convolution with this kernel.
    kernel_1d reversed() const;

private:
    std::vector<double> weights_;
    std::size_t centre_;
};

// Normalised Gaussian for sigma; 3 taps up to sigma ~0.627, 5 up to ~0.986,
// 7 for 1.0, 11 for 2.0. Sigma at or below DBL_EPSILON gives (0, 1, 0).
kernel_1d gaussian_kernel(double sigma);

enum convolve_boundary_option {
    convolve_option_output_ignore,   // border outputs keep their values
    convolve_option_output_zero,     // border outputs become zero
    convolve_option_extend_padded,   // the source is readable outside the row
    convolve_option_extend_zero,     // the source is extended with zeros
    convolve_option_extend_constant, // the source is extended with its edge pixel
};

namespace detail {

// out[i] = Σ weights[j] × taps[j][i], j ascending, in single precision.
inline void weighted_sum(const std::vector<float>& weights, const float* const* taps, std::size_t count,
                         float* out)
{
    std::fill(out, out + count, 0.0f);
    for (std::size_t j = 0; j < weights.size(); ++j) {
        const float weight = weights[j];
        const float* in = taps[j];
        for (std::size_t i = 0; i < count; ++i)
            out[i] += weight * in[i];
    }
}

inline std::vector<float> float_weights(const kernel_1d& kernel)
{
    std::vector<float> weights(kernel.size());
    for (std::size_t j = 0; j < kernel.size(); ++j)
        weights[j] = static_cast<float>(kernel[j]);
    return weights;
}

// Pixels as three floats each.
template <typename Iterator>
void load_floats(Iterator pixels, std::ptrdiff_t count, float* out)
{
    for (std::ptrdiff_t x = 0; x < count; ++x, ++pixels)
        for (int c = 0; c < 3; ++c)
            *out++ = (*pixels)[c];
}

// Sums stored truncated toward zero.
template <typename Iterator>
void store_truncated(const float* sums, std::ptrdiff_t count, Iterator pixels)
{
    for (std::ptrdiff_t x = 0; x < count; ++x, ++pixels)
        for (int c = 0; c < 3; ++c)
            (*pixels)[c] = static_cast<int>(*sums++);
}

// Correlates every row of src with the kernel into dst (same size; may be
// the same pixels: each row is buffered before it is written).
template <typename SrcView, typename DstView>
void correlate_rows_imp(const SrcView& src, const kernel_1d& kernel, const DstView& dst,
                        convolve_boundary_option option)
{
    const std::ptrdiff_t width = src.width();
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(kernel.size());
    const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(kernel.centre());
    const std::vector<float> weights = float_weights(kernel);

    if (size == 1) {
        for (std::ptrdiff_t y = 0; y < src.height(); ++y)
            for (std::ptrdiff_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    dst(x, y)[c] = static_cast<int>(src(x, y)[c] * weights[0]);
        return;
    }

    std::vector<const float*> taps(kernel.size());
    std::vector<float> sums(static_cast<std::size_t>(width) * 3);
    if (option >= convolve_option_extend_padded) {
        // Row with c pixels before and size-1-c after it.
        std::vector<float> row(static_cast<std::size_t>(width + size - 1) * 3, 0.0f);
        for (std::ptrdiff_t j = 0; j < size; ++j)
            taps[j] = row.data() + 3 * j;
        for (std::ptrdiff_t y = 0; y < src.height(); ++y) {
            const auto source = src.x_at(0, y);
            load_floats(source, width, row.data() + 3 * centre);
            const std::ptrdiff_t after = size - 1 - centre;
            if (option == convolve_option_extend_padded) {
                load_floats(source - centre, centre, row.data());
                load_floats(source + width, after, row.data() + 3 * (centre + width));
            } else if (option == convolve_option_extend_constant) {
                for (std::ptrdiff_t i = 0; i < centre; ++i)
                    load_floats(source, 1, row.data() + 3 * i);
                for (std::ptrdiff_t i = 0; i < after; ++i)
                    load_floats(source + (width - 1), 1, row.data() + 3 * (centre + width + i));
            }
            weighted_sum(weights, taps.data(), sums.size(), sums.data());
            store_truncated(sums.data(), width, dst.x_at(0, y));
        }
        return;
    }

    using dst_pixel = typename DstView::value_type;
    const dst_pixel zero(0, 0, 0);
    if (width < size) {
        if (option == convolve_option_output_zero)
            std::fill(dst.begin(), dst.end(), zero);
        return;
    }
    // Only outputs c … width-size+c have the whole kernel inside the row.
    const std::ptrdiff_t inside = width - size + 1;
    std::vector<float> row(static_cast<std::size_t>(width) * 3);
    for (std::ptrdiff_t j = 0; j < size; ++j)
        taps[j] = row.data() + 3 * j;
    for (std::ptrdiff_t y = 0; y < src.height(); ++y) {
        load_floats(src.x_at(0, y), width, row.data());
        weighted_sum(weights, taps.data(), static_cast<std::size_t>(inside) * 3, sums.data());
        const auto out = dst.x_at(0, y);
        store_truncated(sums.data(), inside, out + centre);
        if (option == convolve_option_output_zero) {
            std::fill(out, out + centre, zero);
            std::fill(out + (centre + inside), out + width, zero);
        }
    }
}

// Column pass of the extending options over whole rows: a ring of `size`
// float rows holds the source rows the next output row needs, so the pass
// runs along memory and may write into its own source. Same sums, in the
// same order, as correlating the columns one by one.
template <typename SrcView, typename DstView>
void correlate_cols_extended(const SrcView& src, const kernel_1d& kernel, const DstView& dst,
                             convolve_boundary_option option)
{
    const std::ptrdiff_t width = src.width(), height = src.height();
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(kernel.size());
    const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(kernel.centre());
    if (width == 0 || height == 0)
        return;
    const std::vector<float> weights = float_weights(kernel);
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 3;
    std::vector<float> ring(rowFloats * static_cast<std::size_t>(size));
    std::vector<float> sums(rowFloats);
    std::vector<const float*> taps(kernel.size());
    // Extended row e is source row e - centre; outside the source it is zero
    // or the nearest edge row.
    auto load = [&](std::ptrdiff_t extended) {
        float* slot = ring.data() + rowFloats * static_cast<std::size_t>(extended % size);
        std::ptrdiff_t y = extended - centre;
        if (y < 0 || y >= height) {
            if (option == convolve_option_extend_zero) {
                std::fill(slot, slot + rowFloats, 0.0f);
                return;
            }
            y = y < 0 ? 0 : height - 1;
        }
        load_floats(src.row_begin(y), width, slot);
    };
    for (std::ptrdiff_t e = 0; e < size - 1; ++e)
        load(e);
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        load(y + size - 1);   // output row y needs extended rows y … y+size-1
        for (std::ptrdiff_t j = 0; j < size; ++j)
            taps[j] = ring.data() + rowFloats * static_cast<std::size_t>((y + j) % size);
        weighted_sum(weights, taps.data(), rowFloats, sums.data());
        store_truncated(sums.data(), width, dst.row_begin(y));
    }
}

} // namespace detail

// Convolves the rows, then the columns, of the image with the kernel, the
// border extended with its edge pixel: the bytes of correlate_rows_imp with
// the reversed kernel followed by convolve_cols, both with
// convolve_option_extend_constant, in one sweep down the image that reads
// and writes each row once.
void smooth_in_place(const boost::gil::rgb8_view_t& image, const kernel_1d& kernel);

// Convolution along columns: the rows of the transposed views correlated with
// the reversed kernel.
template <typename SrcView, typename DstView>
void convolve_cols(const SrcView& src, const kernel_1d& kernel, const DstView& dst,
                   convolve_boundary_option option)
{
    if (option == convolve_option_extend_zero || option == convolve_option_extend_constant)
        detail::correlate_cols_extended(src, kernel.reversed(), dst, option);
    else
        detail::correlate_rows_imp(boost::gil::transposed_view(src), kernel.reversed(),
                                   boost::gil::transposed_view(dst), option);
}

} // namespace orvane::image::gil
