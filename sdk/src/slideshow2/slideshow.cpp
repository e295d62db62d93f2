// slideshow and slide facades: each forwards to its implementation object
// and deletes it.
#include "orvane/slideshow2/slideshow.h"

#include "orvane/slideshow2/slide.h"

namespace orvane::media::slideshow2 {

// Takes ownership of the implementation object; the destructor deletes it.
slideshow::slideshow(Impl* impl) : impl_(impl) {}
slideshow::~slideshow() { delete impl_; }

// Each member below passes its arguments straight to the implementation and returns its result
// unchanged.
boost::shared_ptr<av_source> slideshow::get_slideshow_source() { return impl_->get_slideshow_source(); }
slide_ptr slideshow::add_slide() { return impl_->add_slide(); }
slide_ptr slideshow::insert_slide(std::size_t index) { return impl_->insert_slide(index); }
std::size_t slideshow::get_slides_count() const { return impl_->get_slides_count(); }
void slideshow::move_slide(std::size_t from, std::size_t to) { impl_->move_slide(from, to); }
void slideshow::remove_slide(std::size_t index) { impl_->remove_slide(index); }
slide_ptr slideshow::get_slide(std::size_t index) { return impl_->get_slide(index); }
void slideshow::set_audio(boost::shared_ptr<audio_track> track) { impl_->set_audio(std::move(track)); }
std::size_t slideshow::index_of(const slide_ptr& item) const { return impl_->index_of(item); }
void slideshow::clear() { impl_->clear(); }
void slideshow::apply_settings(boost::shared_ptr<media_settings> settings) { impl_->apply_settings(std::move(settings)); }
void slideshow::output_enabled(bool enabled) { impl_->output_enabled(enabled); }
// Turned on before output and off after it by the switch that slideshow_produce_creator builds.
void slideshow::require_photos(bool required) { impl_->require_photos(required); }

// A slide owns its implementation object the same way and deletes it in its destructor.
slide::slide(Impl* impl) : impl_(impl) {}
slide::~slide() { delete impl_; }

} // namespace orvane::media::slideshow2
