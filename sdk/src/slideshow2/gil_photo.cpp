// gil_photo and gil_photo_impl: a JPEG photo read through read_photo into an
// RGB image that its picture shares.
#include "orvane/image/read_photo.h"
#include "orvane/image/video_data_gil_no_copy.h"
#include "orvane/slideshow2/photo.h"

#include <boost/make_shared.hpp>

namespace orvane::media::slideshow2 {

namespace {

using rotate = image::image_transform::rotate;

// A photo::Impl that reads its JPEG through one read_photo reader and renders into one RGB image
// that every render overwrites.
class gil_photo_impl : public photo::Impl {
public:
    gil_photo_impl(const std::string& path, bool correctOrientation)
        : desc_(path, image::image_transform(rotate::none, correctOrientation)),
          image_(boost::make_shared<boost::gil::rgb8_image_t>())
    {
        // The reader is opened here so width() and height() give the photo's size before anything
        // is rendered.
        reader_.open(desc_);
    }

    image::photo_desc get_photo_desc() const override { return desc_; }
    int width() const override { return static_cast<int>(reader_.width()); }
    int height() const override { return static_cast<int>(reader_.height()); }
    video_data_ptr get_video_data() const override { return picture_; }

    void rotate(rotate::type step) override
    {
        image::image_transform transform = desc_.get_transform();
        // The step is added to the current rotation as integers and turned back into a rotation,
        // so successive rotations accumulate.
        transform.rotation = rotate::int_to_rotate(rotate::rotate_to_int(transform.rotation) + rotate::rotate_to_int(step));
        desc_.set_transform(transform);
        // The reader is reopened with the new transform before render_prev, so the next read
        // follows the rotation.
        reader_.open(desc_);
        render_prev();
    }

    void apply_photo_desc(const image::photo_desc&) override {}

protected:
    void render_impl(unsigned long size, double antialias, load_mode_t mode) override
    {
        // Any load mode other than 0 is passed to the reader as 1.
        reader_.read_image(*image_, size, antialias, mode == 0 ? 0 : 1);
        // A new picture is made around image_ after each read.
        picture_ = image::gil::video_data_gil_no_copy::create(image_);
    }

private:
    image::photo_desc desc_;
    image::gil::read_photo reader_;
    image::gil::rgb8_image_ptr image_;
    video_data_ptr picture_;
};

} // namespace

gil_photo::gil_photo(const std::string& path, bool correctOrientation)
    : photo(new gil_photo_impl(path, correctOrientation))
{
}

} // namespace orvane::media::slideshow2
