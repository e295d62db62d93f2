// gil_slideshow_impl, gil_slideshow and slideshow_create: the assembly.
#include "slideshow2/gil_slideshow_impl.h"

#include "ORVCommonSlideImpl.h"
#include "settings_values.h"
#include "slideshow2/gil_slideshow_av_source.h"
#include "slideshow2/gil_slideshow_core.h"

#include "orvane/cpu_count.h"
#include "orvane/image/face_detect.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/photo_manager.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>

namespace orvane::media::slideshow2 {

// The base creates every slide through create_slide_impl, over the shared context. core_ is built
// before source_, which is given it.
gil_slideshow_impl::gil_slideshow_impl(const boost::shared_ptr<media_settings>& settings)
    : common_slideshow_settings_impl([this] { return create_slide_impl(); }),
      context_(boost::make_shared<slideshow_context>()), core_(boost::make_shared<gil_slideshow_core>()),
      source_(boost::make_shared<gil_slideshow_av_source>(core_))
{
    const media_settings_ptr copy = media_settings::create(settings);
    // The face detector gets half the threads, at least one: 8 CPUs give 4, and 1 gives max(1, 0)
    // = 1.
    const unsigned long threads = read_count(*copy, keys::kHardwareConcurrency, available_cpu_count());
    auto faces = boost::make_shared<image::face_detect_processor>();
    faces->init(std::max(1ul, threads / 2), copy->get_param(keys::kFaceDetectXmlFilename),
                copy->get_param(keys::kFaceDetectXml));
    context_->face_detector = std::move(faces);
    // The photo manager gets the caller's settings, not the copy.
    context_->photos = photo_manager::create(settings);
    context_->settings = settings_ptr();
    // Attached last, once the context is filled, so the renderer never sees a half-built
    // slideshow.
    core_->attach(this, settings_ptr());
}

gil_slideshow_impl::~gil_slideshow_impl()
{
    // Read-ahead stops before the detach. The core is shared with the source and may outlive this
    // object, which is why it is detached rather than relied on to be destroyed.
    source_->buffered(false);
    core_->detach();
}

slide_ptr gil_slideshow_impl::create_slide_impl()
{
    return boost::make_shared<common_slide>(context_);
}

boost::shared_ptr<av_source> gil_slideshow_impl::get_slideshow_source()
{
    return source_;
}

std::size_t gil_slideshow_impl::get_slides_count() const
{
    const std::size_t all = get_all_slides_count();
    const int limit = settings().limit_slides;
    // A limit of 0 or below means no limit. A limit of 5 over 3 slides gives 3; over 8 slides it
    // gives 5.
    if (limit <= 0)
        return all;
    return std::min(static_cast<std::size_t>(limit), all);
}

void gil_slideshow_impl::set_audio(boost::shared_ptr<audio_track> track)
{
    core_->set_audio(std::move(track));
}

void gil_slideshow_impl::output_enabled(bool enabled)
{
    source_->buffered(enabled);
}

void gil_slideshow_impl::require_photos(bool required)
{
    core_->require_photos(required);
}

void gil_slideshow_impl::on_change_timeline()
{
    core_->on_change_timeline();
}

void gil_slideshow_impl::on_change_timing()
{
    core_->on_change_timing();
}

void gil_slideshow_impl::on_change_video_format()
{
    core_->on_change_video_format();
}

// The facade hands a newly built implementation to the slideshow base.
gil_slideshow::gil_slideshow(const boost::shared_ptr<media_settings>& settings)
    : slideshow(new gil_slideshow_impl(settings))
{
}

slideshow_ptr slideshow_create::create(boost::shared_ptr<media_settings> settings)
{
    return boost::make_shared<gil_slideshow>(settings);
}

} // namespace orvane::media::slideshow2
