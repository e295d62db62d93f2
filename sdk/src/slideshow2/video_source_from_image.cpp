#include "slideshow2/video_source_from_image.h"

#include "orvane/image/video_data_gil_no_copy.h"
#include "orvane/media/video_format.h"

#include <algorithm>

namespace orvane::media::slideshow2 {

video_source_from_image::video_source_from_image(image_lock& frame, duration_function duration,
                                                 duration_function frame_rate, time_function render)
    : view_(image::gil::video_data_gil_no_copy::create(frame.image)), frame_(frame), duration_(std::move(duration)),
      frame_rate_(std::move(frame_rate)), render_(std::move(render))
{
}

double video_source_from_image::skip(double length)
{
    position_ += length;
    render_(position_);
    return position_;
}

void video_source_from_image::set_pos(double position)
{
    position_ = position;
    render_(position_);
}

video_data_timed_ptr video_source_from_image::read_video()
{
    video_data_timed_ptr frame;
    {
        boost::mutex::scoped_lock lock(frame_.mutex);
        const double fps = frame_rate_();
        const double step = std::min(duration_() - position_, 1000 / fps);
        if (!(step > 0))
            return nullptr;   // the end, also for a duration or rate that is not a number
        if (view_->get_width() == 0 || view_->get_height() == 0)
            return nullptr;   // no frame size set yet: no picture to hand out
        // Copied under the lock: a frame handed out never changes afterwards.
        frame = boost::make_shared<video_data_timed>(video_data_timed{view_->clone(), step, position_});
        position_ += step;
    }
    render_(position_);
    return frame;
}

boost::shared_ptr<video_format> video_source_from_image::get_video_format() const
{
    boost::mutex::scoped_lock lock(frame_.mutex);
    return video_format::create(view_->get_width(), view_->get_height(), 2);   // packed RGB24
}

} // namespace orvane::media::slideshow2
