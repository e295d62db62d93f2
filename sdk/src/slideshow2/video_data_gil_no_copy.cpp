/*
 * Presents a shared RGB8 image as video_data without copying its pixels: one plane that points
 * straight into the image, with rows taken as width·3 bytes, so the image's rows must lie back to
 * back with no padding.
 */
#include "orvane/image/video_data_gil_no_copy.h"

#include <boost/make_shared.hpp>

namespace orvane::image::gil {

namespace {

class video_data_gil_no_copy_impl : public media::video_data::Impl {
public:
    explicit video_data_gil_no_copy_impl(rgb8_image_ptr image) : image_(std::move(image)) {}

    int get_width() const override { return static_cast<int>(image_->width()); }
    int get_height() const override { return static_cast<int>(image_->height()); }
    media::orv_pixel_format_t get_pixel_format() const override { return 2; }   // packed RGB24
    uint8_t* get_data() const override
    {
        // An empty image has no pixel (0, 0) to take the address of, so it gives null, and plane 0
        // is then null too.
        if (image_->width() == 0 || image_->height() == 0)
            return nullptr;
        return reinterpret_cast<uint8_t*>(&boost::gil::view(*image_)(0, 0));
    }
    // Example: 1920×1080 gives 1920·1080·3 = 6,220,800 bytes.
    int get_data_size() const override { return get_width() * get_height() * 3; }
    int get_planes_count() const override { return 1; }
    uint8_t* get_plane(int plane) const override { return plane == 0 ? get_data() : nullptr; }
    int get_line_size(int plane) const override { return plane == 0 ? get_width() * 3 : 0; }

private:
    rgb8_image_ptr image_;
};

} // namespace

media::video_data_ptr video_data_gil_no_copy::create(rgb8_image_ptr image)
{
    // The local subclass only forwards the Impl to the base constructor, which gives make_shared a
    // constructor it can call.
    struct made : video_data_gil_no_copy {
        explicit made(Impl* impl) : video_data_gil_no_copy(impl) {}
    };
    return boost::make_shared<made>(new video_data_gil_no_copy_impl(std::move(image)));
}

} // namespace orvane::image::gil
