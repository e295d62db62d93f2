// slideshow_produce, slideshow_produce_simple, slideshow_produce_creator.

#include "orvane/slideshow2/slideshow_produce.h"

#include "slideshow2/slideshow_produce_simple_impl.h"

#include "orvane/orv_log.h"
#include "orvane/slideshow2/slideshow.h"

#include <boost/make_shared.hpp>

namespace orvane::media::slideshow2 {

slideshow_produce::slideshow_produce(boost::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

slideshow_produce::~slideshow_produce()
{
    // A render still running would encode for nobody: it is stopped, and
    // waited for unless this runs on the render thread itself.
    impl_->cancel();
}

void slideshow_produce::produce(const OnProgress& on_progress, const OnFinish& on_finish)
{
    // A finish callback may release this producer before produce returns.
    const boost::shared_ptr<Impl> impl = impl_;
    impl->produce(on_progress, on_finish);
}

void slideshow_produce::pause() { impl_->pause(); }

void slideshow_produce::resume() { impl_->resume(); }

void slideshow_produce::cancel() { impl_->cancel(); }

std::string slideshow_produce::unreadable_photo() const { return impl_->unreadable_photo(); }

slideshow_produce_simple::slideshow_produce_simple(const av_source_ptr& source,
                                                   const boost::function<void(bool)>& output_enabled,
                                                   const std::string& output_path, const media_settings_ptr& settings)
    : slideshow_produce(boost::make_shared<slideshow_produce_simple_impl>(source, output_enabled, output_path, settings))
{
}

slideshow_produce_ptr slideshow_produce_creator::create(const slideshow_ptr& slideshow, const std::string& output_path,
                                                        const media_settings_ptr& settings)
{
    orv_log_record(orv_log_info, "[slideshow_produce_creator]");
    // The switch holds the slideshow for as long as the producer lives. A
    // render never writes a slide whose photo cannot be read: it fails.
    const auto output = [slideshow](bool on) {
        if (on)
            slideshow->require_photos(true);
        slideshow->output_enabled(on);
        if (!on)
            slideshow->require_photos(false);
    };
    return boost::make_shared<slideshow_produce_simple>(slideshow->get_slideshow_source(), output, output_path,
                                                        settings);
}

} // namespace orvane::media::slideshow2
