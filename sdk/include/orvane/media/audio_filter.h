#pragma once
// Audio filters: buffers (see audio_buffer.h) that change the samples passing
// through them according to settings. The amplifier is a constant gain
// ("gain", the preview player's volume); the envelope moves the gain linearly
// from "l0" at "t0" to "l1" at "t1" (milliseconds from the first sample
// pushed after apply), which fades the soundtrack out. Both work on 32-bit
// float samples and give back the format they were made for; samples are
// clamped to [-1, 1].
//
//     auto fade = boost::make_shared<audio_filter_envelope>(format);
//     fade->apply(settings.get());   // t0, l0, t1, l1 as doubles
//     fade->push_back(block.get());
//     audio_data_ptr faded = fade->pop_front(fade->get_samples_count());

#include "orvane/media/audio_buffer.h"

#include <boost/shared_ptr.hpp>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class audio_filter : public audio_buffer {
public:
    class Impl : public audio_buffer::Impl {
    public:
        virtual void apply(const media_settings* settings) = 0;
    };

    // Reads the filter's settings (doubles; "0,5" reads as 0.5). A missing or
    // unreadable value throws boost::bad_lexical_cast; values read before it
    // are kept.
    void apply(const media_settings* settings) { filter_->apply(settings); }

protected:
    // Takes ownership of `impl`.
    explicit audio_filter(Impl* impl) : audio_buffer(impl), filter_(impl) {}

private:
    Impl* filter_;   // the buffer's implementation, not owned a second time
};
using audio_filter_ptr = boost::shared_ptr<audio_filter>;

class audio_filter_amplify : public audio_filter {
public:
    // Gain 1 until apply.
    explicit audio_filter_amplify(const boost::shared_ptr<const audio_format>& format);
};

class audio_filter_envelope : public audio_filter {
public:
    // Every point 0 until apply.
    explicit audio_filter_envelope(const boost::shared_ptr<const audio_format>& format);
};

class audio_filters_utils {
public:
    static audio_filter_ptr create_amplify(const boost::shared_ptr<const audio_format>& format);
};

} // namespace orvane::media
