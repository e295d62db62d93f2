#pragma once
// image_lock: the renderer's target frame with the frame lock that guards it.
// The media source views the same image without copying it, and copies it
// out under the lock.

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

namespace orvane::media::slideshow2 {

struct image_lock {
    // Reallocated in place when the frame size changes: viewers keep it.
    boost::shared_ptr<boost::gil::rgb8_image_t> image = boost::make_shared<boost::gil::rgb8_image_t>();
    boost::mutex mutex;
};

} // namespace orvane::media::slideshow2
