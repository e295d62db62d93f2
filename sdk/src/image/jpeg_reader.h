#pragma once
// One libjpeg decompression of one JPEG stream. Construction reads the header
// (an APPn hook picks up the EXIF orientation); one read_image or apply
// decodes, optionally at a DCT scale of 1/2, 1/4 or 1/8.

#include "image/image_properties.h"
#include "image/jpeg_error_trap.h"
#include "image/jpeg_io.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane::image::gil {

// Tag: get_dimensions under the stored EXIF orientation.
struct correct_orientation {};

class jpeg_reader {
public:
    using dimensions = std::pair<std::int64_t, std::int64_t>;   // width, height

    // The bytes must outlive the reader.
    jpeg_reader(const unsigned char* data, std::size_t size);
    explicit jpeg_reader(boost::shared_ptr<FILE> file);
    jpeg_reader(const jpeg_reader&) = delete;
    jpeg_reader& operator=(const jpeg_reader&) = delete;

    // libjpeg's marker processor for the hooked APPn segments.
    static boolean jpeg_read_app_static(j_decompress_ptr info);
    static int get_character_static(j_decompress_ptr info);

    void set_scale_factor(unsigned numerator, unsigned denominator);

    dimensions get_original_dimensions() const;
    dimensions get_dimensions() const;   // output size at the current scale
    // Output size as displayed under `orientation` (-1: the stored one).
    dimensions get_dimensions(image_properties::orientation::type orientation) const;
    dimensions get_dimensions(correct_orientation) const { return get_dimensions_corrected(); }
    dimensions get_dimensions_corrected() const;

    const image_properties& properties() const { return properties_; }

    // Resizes img to the displayed size and decodes into it with the
    // orientation undone (-1: the stored one), through a stepped view.
    void read_image(boost::gil::rgb8_image_t& img, image_properties::orientation::type orientation);
    // The same into a view that already has the displayed size.
    void read_view(const boost::gil::rgb8_view_t& view, image_properties::orientation::type orientation);

    // Decodes the whole image into a view of the output size.
    template <typename View>
    void apply(const View& view)
    {
        start_decompress(view.width(), view.height());
        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        if constexpr (std::is_same_v<View, boost::gil::rgb8_view_t>) {
            read_rows(view);   // rows of packed pixels: decoded in place
        } else {
            rgb_row_.resize(static_cast<std::size_t>(view.width()) * 3);
            const auto* pixels = reinterpret_cast<const boost::gil::rgb8_pixel_t*>(rgb_row_.data());
            for (std::ptrdiff_t y = 0; y < view.height(); ++y) {
                read_row();
                std::copy(pixels, pixels + view.width(), view.row_begin(y));
            }
        }
        finish_decompress(std::chrono::steady_clock::now() - wallStart, std::clock() - cpuStart);
    }

private:
    void create_decompressor();
    void postConstruct();
    int jpeg_read_app(j_decompress_ptr info);
    void start_decompress(std::ptrdiff_t width, std::ptrdiff_t height);
    void read_row();
    void read_rows(const boost::gil::rgb8_view_t& view);
    void finish_decompress(std::chrono::steady_clock::duration wall, std::clock_t cpu);

    boost::shared_ptr<FILE> file_;
    std::uint64_t available_;   // bytes of the stream, 0 when not known
    JpegErrorTrap trap_;
    boost::shared_ptr<jpeg_decompress_struct> decompressor_;
    image_properties properties_;
    std::vector<unsigned char> app_payload_;   // one APPn segment; a member, so a libjpeg jump skips no destructor
    bool hook_fault_ = false;
    std::vector<JSAMPLE> rgb_row_;
};

} // namespace orvane::image::gil
