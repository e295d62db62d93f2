#pragma once
// The slideshow's settings record, written only by apply_settings and read
// without a lock by the renderer, the media source and the slides (a frame
// rendered during apply_settings may see the old or the new values).

#include "orvane/media/types.h"

#include <atomic>

namespace orvane::media::slideshow2 {

// One field of the record: written under the settings lock, read from any
// thread without it. Reads and writes are atomic, so a reader never sees a
// half-written value. Converts to and from T; use get() where a T is needed
// explicitly (template arguments, member access: settings.frame_aspect.get().num).
template <typename T>
class setting_value {
public:
    setting_value(T value = T()) : value_(value) {}
    setting_value(const setting_value& other) : value_(other.get()) {}
    setting_value& operator=(const setting_value& other)
    {
        set(other.get());
        return *this;
    }
    setting_value& operator=(T value)
    {
        set(value);
        return *this;
    }

    T get() const { return value_.load(std::memory_order_relaxed); }
    void set(T value) { value_.store(value, std::memory_order_relaxed); }
    operator T() const { return get(); }

private:
    std::atomic<T> value_;
};

struct slideshow_settings {
    setting_value<double> frame_rate{0};                    // "video-frame-rate", frames per second
    setting_value<orv_rational_t> frame_aspect{{0, 1}};     // "frame-aspect"
    setting_value<double> frame_height{0};                  // "frame-height", read as int
    setting_value<double> slide_duration_ms{0};             // "slide-duration", given in seconds
    setting_value<bool> ken_burns{false};                   // "ken-burns": pan-and-zoom on
    setting_value<bool> align_to_audio{false};              // "align-to-audio"
    setting_value<double> transition_duration_ms{0};        // "transition-duration", given in seconds
    setting_value<int> limit_slides{-1};                    // "limit-slides", 0 or less: no limit
    setting_value<bool> face_detect{false};                 // "face-detect"
};

} // namespace orvane::media::slideshow2
