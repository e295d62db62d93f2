#pragma once
// A loaded photo: its description (path and transform), a reader opened on
// it and the last in-memory rendition, which can be rotated and re-rendered.
// gil_photo is the JPEG implementation; the photo manager makes them.
//
// A photo has no lock of its own: it is complete when it reaches its open
// callback; callers that share it between threads keep a rotate from running
// while another thread reads it.

#include "orvane/image/image_transform.h"
#include "orvane/image/photo_desc.h"
#include "orvane/interface_base.h"
#include "orvane/media/video_data.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace orvane::media::slideshow2 {

class photo : private interface_base {
public:
    class Impl : private impl_base {
    public:
        // 0: the longer side becomes the size; any other value: the height.
        using load_mode_t = std::int32_t;

        virtual ~Impl() = default;
        virtual image::photo_desc get_photo_desc() const = 0;
        // Size of the photo as displayed (orientation and rotation applied).
        virtual int width() const = 0;
        virtual int height() const = 0;
        // The current rendition; empty before the first render.
        virtual video_data_ptr get_video_data() const = 0;
        // Adds a clockwise step to the rotation and renders again.
        virtual void rotate(image::image_transform::rotate::type step) = 0;
        virtual void apply_photo_desc(const image::photo_desc& desc) = 0;

        // Renders, then remembers the request for render_prev.
        void render(unsigned long size, double antialias, load_mode_t mode);
        void render(unsigned long size) { render(size, 0.0, 0); }
        void render(unsigned long size, double antialias) { render(size, antialias, 0); }
        void render(unsigned long size, load_mode_t mode) { render(size, 0.0, mode); }
        // Repeats the last recorded request; nothing before the first one.
        void render_prev();

    protected:
        virtual void render_impl(unsigned long size, double antialias, load_mode_t mode) = 0;

    private:
        bool last_valid_ = false;
        unsigned long last_size_ = 0;
        double last_antialias_ = 0.0;
        load_mode_t last_mode_ = 0;
    };

    virtual ~photo();
    photo(const photo&) = delete;
    photo& operator=(const photo&) = delete;

    Impl* get_impl() const { return impl_; }
    image::photo_desc get_photo_desc() const { return impl_->get_photo_desc(); }

protected:
    // Takes ownership.
    explicit photo(Impl* impl);

private:
    Impl* impl_;
};

using photo_ptr = boost::shared_ptr<photo>;

// A JPEG photo read through image::gil::read_photo. The constructor opens the
// file and throws when it cannot be read; render it before use.
class gil_photo : public photo {
public:
    gil_photo(const std::string& path, bool correctOrientation);
};

} // namespace orvane::media::slideshow2
