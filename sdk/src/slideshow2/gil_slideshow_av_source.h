#pragma once
// gil_slideshow_av_source: the slideshow as a pull-model media source. Its
// video side renders the timeline frame by frame (video_source_from_image),
// directly or through a read-ahead thread that queues frames in advance; its
// audio side is the renderer's faded soundtrack.
//
// The source shares the renderer, so holding it after its slideshow is gone
// is safe (it then ends at once); reading it while the slideshow is being
// destroyed is not. Switch the read-ahead and seek from one thread at a time
// with no read in progress on another.

#include "orvane/media/media_source.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media::slideshow2 {

class gil_slideshow_core;
class gil_slideshow_av_source_impl;

class gil_slideshow_av_source : public av_source {
public:
    explicit gil_slideshow_av_source(boost::shared_ptr<gil_slideshow_core> core);

    // Read-ahead on or off; the same value again changes nothing.
    void buffered(bool on);

private:
    explicit gil_slideshow_av_source(gil_slideshow_av_source_impl* impl);

    gil_slideshow_av_source_impl* impl_;   // owned by av_source
};

} // namespace orvane::media::slideshow2
