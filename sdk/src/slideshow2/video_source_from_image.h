#pragma once
// video_source_from_image: the renderer's target frame as a video source.
// It steps a render position along the timeline; each read hands out a copy
// of the frame drawn for the read's start time and has the renderer draw the
// next one. Frames are 1000 / fps ms apart; the last one is shortened to end
// exactly at the duration D, and a frame rate of 0 makes one frame of D.
//
// The position is not locked: one thread at a time moves it (the consumer,
// or the read-ahead thread while it runs).

#include "slideshow2/image_lock.h"

#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace orvane::media::slideshow2 {

class video_source_from_image : public video_source {
public:
    using duration_function = boost::function<double()>;
    using time_function = boost::function<void(double)>;

    // `frame` must outlive the source. `duration` and `frame_rate` give D and
    // fps; `render` draws the frame for a time (taking the frame lock).
    video_source_from_image(image_lock& frame, duration_function duration, duration_function frame_rate,
                            time_function render);

    double get_duration() const override { return duration_(); }
    double get_current_pos() const override { return position_; }
    // Moves on by `length` and draws the frame there.
    double skip(double length) override;
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    // Empty at the end of the timeline.
    video_data_timed_ptr read_video() override;
    boost::shared_ptr<video_format> get_video_format() const override;
    double get_frame_rate() const override { return frame_rate_(); }

    // Moves to `position` and draws the frame there.
    void set_pos(double position);

private:
    struct spare_picture;

    // A copy of the target frame (under the frame lock): into the picture of
    // a frame handed out before and released since, else into a new one.
    video_data_ptr copy_of_frame();

    video_data_ptr view_;   // the target frame, not copied
    // The last released picture, which the next read writes again instead of
    // allocating and faulting in a frame's megabytes afresh. One at most, so
    // the source holds no more than one frame once its frames are released.
    boost::shared_ptr<spare_picture> spare_;
    image_lock& frame_;
    duration_function duration_;
    duration_function frame_rate_;
    double position_ = 0;
    time_function render_;
};

} // namespace orvane::media::slideshow2
