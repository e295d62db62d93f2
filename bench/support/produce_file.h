#pragma once
// Renders a slideshow to a file with one of the producer's presets, as the
// application does, and returns once the producer has finished.
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_produce.h"

#include <string>

namespace framory::bench {

orvane::media::slideshow2::slideshow_produce::Result produceFile(const orvane::media::slideshow2::slideshow_ptr& show,
                                                                 const std::string& path, const std::string& preset);

} // namespace framory::bench
