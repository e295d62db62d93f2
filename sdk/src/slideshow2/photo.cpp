// photo facade and the remembered render request of photo::Impl.
#include "orvane/slideshow2/photo.h"

namespace orvane::media::slideshow2 {

photo::photo(Impl* impl) : impl_(impl) {}
photo::~photo() { delete impl_; }

void photo::Impl::render(unsigned long size, double antialias, load_mode_t mode)
{
    render_impl(size, antialias, mode);
    last_valid_ = true;
    last_size_ = size;
    last_antialias_ = antialias;
    last_mode_ = mode;
}

void photo::Impl::render_prev()
{
    if (last_valid_)
        render_impl(last_size_, last_antialias_, last_mode_);
}

} // namespace orvane::media::slideshow2
