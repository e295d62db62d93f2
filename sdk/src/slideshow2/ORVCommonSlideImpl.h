#pragma once
// common_slide_impl: a slide's photo, its pan-and-zoom choice and its face
// result; common_slide: the slide the renderer creates over the slideshow's
// shared context.
//
// Threads: the GUI thread opens, rotates and reads properties; a photo-loading
// thread completes the load; a face-detection thread delivers the face; render
// threads ask for the effect and the photo. Completions reach the slide's state
// through a weak reference, so a slide destroyed while its photo loads or its
// face is detected is never called after it is gone.

#include "orvane/image/face_description.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow_context.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media::slideshow2 {

class common_slide_impl : public slide::Impl {
public:
    explicit common_slide_impl(slideshow_context_ptr context);
    // Cancels the face detection in flight.
    ~common_slide_impl() override;

    boost::shared_ptr<Controller> open_photo(const std::string& path,
                                             const boost::shared_ptr<media_settings>& settings,
                                             const slide::open_callback& done,
                                             const std::string& properties) override;
    std::string get_properties() const override;
    void rotate(image::image_transform::rotate::type step) override;
    video_data_ptr thumbnail() const override;
    ken_burns* get_ken_burns() override;
    boost::shared_ptr<photo> get_photo() const override;

    // Starts a detection unless one is running.
    void face_detect();
    // Starts one if needed, then polls every 50 ms until the face is known or
    // face detection is switched off.
    void wait_for_face_detect();
    bool is_face_detect_in_progress() const;
    bool is_face_deteced() const;
    bool is_face_detect_enabled() const;
    bool is_ken_burns_off() const;
    image::face_description get_face_description() const;

    class state;

private:
    boost::shared_ptr<state> state_;
};

class common_slide : public slide {
public:
    explicit common_slide(slideshow_context_ptr context);
};

} // namespace orvane::media::slideshow2
