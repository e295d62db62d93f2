#pragma once
// One photo slide: its photo, the pan-and-zoom effects drawn for it and the
// face found in it. A thin facade over slide::Impl (common_slide_impl).
//
//     auto ctl = s->open_photo(path, {}, [](slide::OpenResult r) { ... }, storedProperties);
//     std::string keep = s->get_properties();   // store with the storyboard

#include "orvane/image/image_transform.h"
#include "orvane/interface_base.h"
#include "orvane/media/video_data.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane {
class Controller;
class media_settings;
} // namespace orvane

namespace orvane::media::slideshow2 {

class ken_burns;
class photo;

class slide : private interface_base {
public:
    enum OpenResult : int {
        open_ok = 0,               // the photo was opened
        open_failed = 1,           // unreadable, missing or cancelled
        open_no_photo_manager = 2, // the slide has no photo manager
    };
    using open_callback = boost::function<void(OpenResult)>;

    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        // Queues the load; `done` is called once, on a photo-loading thread.
        // `settings` (may be empty) are merged over the photo manager's for
        // this load; `properties` is a stored slide properties string or "".
        virtual boost::shared_ptr<Controller> open_photo(const std::string& path,
                                                         const boost::shared_ptr<media_settings>& settings,
                                                         const open_callback& done,
                                                         const std::string& properties) = 0;
        // "" before a photo is loaded.
        virtual std::string get_properties() const = 0;
        virtual void rotate(image::image_transform::rotate::type step) = 0;
        // The small in-memory rendition; empty before a photo is loaded.
        virtual video_data_ptr thumbnail() const = 0;
        // The effect to draw this slide with; null before a photo is loaded.
        // May wait for face detection. The object stays valid until the next
        // call (face effect) or until the slide is reopened or destroyed.
        virtual ken_burns* get_ken_burns() = 0;
        virtual boost::shared_ptr<photo> get_photo() const = 0;
    };

    virtual ~slide();
    slide(const slide&) = delete;
    slide& operator=(const slide&) = delete;

    boost::shared_ptr<Controller> open_photo(const std::string& path,
                                             const boost::shared_ptr<media_settings>& settings,
                                             const open_callback& done, const std::string& properties)
    {
        return impl_->open_photo(path, settings, done, properties);
    }
    std::string get_properties() const { return impl_->get_properties(); }
    void rotate(image::image_transform::rotate::type step) { impl_->rotate(step); }
    video_data_ptr thumbnail() const { return impl_->thumbnail(); }

    Impl* get_impl() const { return impl_; }

protected:
    // Takes ownership.
    explicit slide(Impl* impl);

private:
    Impl* impl_;
};

} // namespace orvane::media::slideshow2
