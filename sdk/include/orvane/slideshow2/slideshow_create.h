#pragma once
// The slideshow engine's entry: a new slideshow with its renderer, media
// source, photo manager and face detector.
//
//     auto settings = media_settings::create();
//     settings->set_param("facedetect-xml", cascadeText);
//     slideshow_ptr show = slideshow_create::create(settings);
//     show->apply_settings(userSettings);           // frame size, timing, effects
//     player.open(show->get_slideshow_source());
//
// Keys read here: "hardware-concurrency" (default: the processors this
// process may use; face detection gets half of it, at least one thread),
// "facedetect-xml-filename" and "facedetect-xml" (the face cascade as a file
// or as text); the photo manager reads its own keys from the same map. The
// slideshow keys are not applied here: call apply_settings.

#include "orvane/slideshow2/slideshow.h"

namespace orvane::media::slideshow2 {

class slideshow_create {
public:
    // Throws boost::bad_lexical_cast when "hardware-concurrency" is not an
    // unsigned decimal number.
    static slideshow_ptr create(boost::shared_ptr<media_settings> settings);
};

} // namespace orvane::media::slideshow2
