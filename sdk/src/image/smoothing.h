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

// One row as three floats a pixel, with room for the kernel's overhang.
class float_row {
public:
    void resize(std::size_t pixels) { values_.assign(pixels * 3, 0.0f); }
    float* pixel(std::size_t i) { return &values_[i * 3]; }
    template <typename Pixel>
    void set(std::size_t i, const Pixel& p)
    {
        float* v = pixel(i);
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
    }

private:
    std::vector<float> values_;
};

// Σ weight[j] × row[first + j] per channel in single precision, stored
// truncated toward zero.
template <typename Pixel>
void correlate_pixel(float_row& row, std::size_t first, const std::vector<float>& weights, Pixel& out)
{
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t j = 0; j < weights.size(); ++j) {
        const float* v = row.pixel(first + j);
        sum[0] += weights[j] * v[0];
        sum[1] += weights[j] * v[1];
        sum[2] += weights[j] * v[2];
    }
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int>(sum[c]);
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
    std::vector<float> weights(kernel.size());
    for (std::size_t j = 0; j < kernel.size(); ++j)
        weights[j] = static_cast<float>(kernel[j]);

    if (size == 1) {
        for (std::ptrdiff_t y = 0; y < src.height(); ++y)
            for (std::ptrdiff_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    dst(x, y)[c] = static_cast<int>(src(x, y)[c] * weights[0]);
        return;
    }

    float_row row;
    if (option >= convolve_option_extend_padded) {
        row.resize(width + size - 1);
        for (std::ptrdiff_t y = 0; y < src.height(); ++y) {
            auto source = src.x_at(0, y);
            for (std::ptrdiff_t i = 0; i < centre; ++i) {
                if (option == convolve_option_extend_padded)
                    row.set(i, source[i - centre]);
                else if (option == convolve_option_extend_constant)
                    row.set(i, source[0]);
            }
            for (std::ptrdiff_t x = 0; x < width; ++x)
                row.set(centre + x, source[x]);
            for (std::ptrdiff_t i = 0; i < size - 1 - centre; ++i) {
                if (option == convolve_option_extend_padded)
                    row.set(centre + width + i, source[width + i]);
                else if (option == convolve_option_extend_constant)
                    row.set(centre + width + i, source[width - 1]);
            }
            auto out = dst.row_begin(y);
            for (std::ptrdiff_t x = 0; x < width; ++x)
                correlate_pixel(row, x, weights, out[x]);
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
    row.resize(width);
    for (std::ptrdiff_t y = 0; y < src.height(); ++y) {
        auto source = src.row_begin(y);
        for (std::ptrdiff_t x = 0; x < width; ++x)
            row.set(x, source[x]);
        auto out = dst.row_begin(y);
        for (std::ptrdiff_t x = centre; x <= width - size + centre; ++x)
            correlate_pixel(row, x - centre, weights, out[x]);
        if (option == convolve_option_output_zero) {
            std::fill(out, out + centre, zero);
            std::fill(out + width - (size - 1 - centre), out + width, zero);
        }
    }
}

} // namespace detail

// Convolution along columns: the rows of the transposed views correlated with
// the reversed kernel.
template <typename SrcView, typename DstView>
void convolve_cols(const SrcView& src, const kernel_1d& kernel, const DstView& dst,
                   convolve_boundary_option option)
{
    detail::correlate_rows_imp(boost::gil::transposed_view(src), kernel.reversed(),
                               boost::gil::transposed_view(dst), option);
}

} // namespace orvane::image::gil
