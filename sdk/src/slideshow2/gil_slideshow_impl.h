#pragma once
// gil_slideshow_impl: the slideshow implementation the application gets.
// Stacks the slide list and settings layers, the frame renderer with its
// photo cache, the media source, the photo manager and the face detector,
// and creates every slide over one shared context. gil_slideshow is its
// facade.

#include "ORVCommonSlideshowSettings.h"

#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_context.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media::slideshow2 {

class gil_slideshow_core;
class gil_slideshow_av_source;

class gil_slideshow_impl : public common_slideshow_settings_impl {
public:
    // Reads "hardware-concurrency", "facedetect-xml-filename" and
    // "facedetect-xml" from a copy of `settings`; the photo manager gets
    // `settings` itself. The slideshow keys are not applied.
    explicit gil_slideshow_impl(const boost::shared_ptr<media_settings>& settings);
    // Ends the read-ahead and detaches the renderer from this slideshow.
    ~gil_slideshow_impl() override;

    boost::shared_ptr<av_source> get_slideshow_source() override;
    // The list's count, or "limit-slides" when that is above 0 and smaller.
    std::size_t get_slides_count() const override;
    void set_audio(boost::shared_ptr<audio_track> track) override;
    void output_enabled(bool enabled) override;
    void require_photos(bool required) override;
    void on_change_timeline() override;
    void on_change_video_format() override;
    void on_change_timing() override;

    gil_slideshow_core& core() { return *core_; }
    const slideshow_context& context() const { return *context_; }

private:
    slide_ptr create_slide_impl();

    slideshow_context_ptr context_;
    boost::shared_ptr<gil_slideshow_core> core_;
    boost::shared_ptr<gil_slideshow_av_source> source_;
};

class gil_slideshow : public slideshow {
public:
    explicit gil_slideshow(const boost::shared_ptr<media_settings>& settings);
};

} // namespace orvane::media::slideshow2
