#pragma once
// apply_preset: the 24 named output presets of a render, each a bundle of
// encoder, container and frame settings written into the producer's copy of
// its settings map.

#include "orvane/media/media_settings.h"

#include <string>

namespace orvane::media::slideshow2 {

// Writes the preset's keys into `settings` and returns that same map. The
// name is compared exactly (case and blanks count); an unknown name throws
// error_invalid_preset before anything is written.
media_settings_ptr apply_preset(const std::string& name, media_settings_ptr settings);

} // namespace orvane::media::slideshow2
