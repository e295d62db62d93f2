#pragma once
// What a slideshow shares with every slide it creates. The renderer fills it
// when the slideshow is built; each slide holds it, so the face detector, the
// photo manager and the settings record live as long as any slide does.

#include "orvane/slideshow2/slideshow_settings.h"

#include <boost/shared_ptr.hpp>

namespace orvane::image {
class face_detect_processor;
}

namespace orvane::media::slideshow2 {

class photo_manager;

struct slideshow_context {
    boost::shared_ptr<image::face_detect_processor> face_detector;
    boost::shared_ptr<photo_manager> photos;
    // The slideshow's record; slides read its ken_burns and face_detect flags.
    boost::shared_ptr<const slideshow_settings> settings;
};

using slideshow_context_ptr = boost::shared_ptr<slideshow_context>;

} // namespace orvane::media::slideshow2
