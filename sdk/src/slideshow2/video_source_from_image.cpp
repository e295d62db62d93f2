#include "slideshow2/video_source_from_image.h"

#include "orvane/image/video_data_gil_no_copy.h"
#include "orvane/media/video_format.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace orvane::media::slideshow2 {

struct video_source_from_image::spare_picture {
    boost::mutex mutex;
    video_data_ptr picture;
};

namespace {

bool same_picture(const video_data& a, const video_data& b)
{
    return a.get_width() == b.get_width() && a.get_height() == b.get_height()
           && a.get_pixel_format() == b.get_pixel_format();
}

void copy_picture(const video_data& from, const video_data& to)
{
    const size_t row = static_cast<size_t>(from.get_width()) * 3;   // packed RGB24
    for (int y = 0; y < from.get_height(); ++y)
        std::memcpy(to.get_plane(0) + static_cast<ptrdiff_t>(y) * to.get_line_size(0),
                    from.get_plane(0) + static_cast<ptrdiff_t>(y) * from.get_line_size(0), row);
}

} // namespace

video_source_from_image::video_source_from_image(image_lock& frame, duration_function duration,
                                                 duration_function frame_rate, time_function render)
    : view_(image::gil::video_data_gil_no_copy::create(frame.image)), spare_(boost::make_shared<spare_picture>()),
      frame_(frame), duration_(std::move(duration)), frame_rate_(std::move(frame_rate)), render_(std::move(render))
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
        // Copied under the lock: a frame handed out never changes while held.
        frame = boost::make_shared<video_data_timed>(video_data_timed{copy_of_frame(), step, position_});
        position_ += step;
    }
    render_(position_);
    return frame;
}

video_data_ptr video_source_from_image::copy_of_frame()
{
    video_data_ptr picture;
    {
        boost::mutex::scoped_lock lock(spare_->mutex);
        picture.swap(spare_->picture);
    }
    if (picture && same_picture(*picture, *view_))
        copy_picture(*view_, *picture);
    else
        picture = view_->clone();
    // Handed out under a holder of its own: when the last holder lets go, the
    // picture becomes the spare (unless there is one, or the source is gone).
    video_data* const raw = picture.get();
    return video_data_ptr(raw, [picture, home = boost::weak_ptr<spare_picture>(spare_)](video_data*) mutable {
        if (const boost::shared_ptr<spare_picture> spare = home.lock()) {
            boost::mutex::scoped_lock lock(spare->mutex);
            if (!spare->picture)
                spare->picture = std::move(picture);
        }
        picture.reset();
    });
}

boost::shared_ptr<video_format> video_source_from_image::get_video_format() const
{
    boost::mutex::scoped_lock lock(frame_.mutex);
    return video_format::create(view_->get_width(), view_->get_height(), 2);   // packed RGB24
}

} // namespace orvane::media::slideshow2
