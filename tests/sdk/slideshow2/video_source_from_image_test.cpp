// The renderer's frame as a video source: a frame handed out keeps its
// pixels while anyone holds it; the picture of a released one is written
// again by the next read instead of a new one, until the frame size changes;
// frames outlive their source.
#include "slideshow2/image_lock.h"
#include "slideshow2/video_source_from_image.h"

#include "orvane/media/video_data.h"

#include <boost/gil.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

using orvane::media::video_data_timed_ptr;
using orvane::media::slideshow2::image_lock;
using orvane::media::slideshow2::video_source_from_image;

// The renderer draws every pixel in red = the frame's number (25 fps).
struct painted_source {
    image_lock frame;
    video_source_from_image source{frame, [] { return 10000.0; }, [] { return 25.0; },
                                   [this](double time) { paint(time); }};

    painted_source(int width, int height)
    {
        frame.image->recreate(width, height);
        paint(0);
    }
    void paint(double time)
    {
        boost::mutex::scoped_lock lock(frame.mutex);
        boost::gil::fill_pixels(boost::gil::view(*frame.image),
                                boost::gil::rgb8_pixel_t(static_cast<uint8_t>(time / 40), 7, 9));
    }
};

// The red of the first and of the last pixel, which must agree.
int red(const video_data_timed_ptr& frame)
{
    const auto& data = *frame->data;
    const uint8_t* last = data.get_plane(0) + (data.get_height() - 1) * data.get_line_size(0)
                          + (data.get_width() - 1) * 3;
    EXPECT_EQ(data.get_plane(0)[0], last[0]);
    return last[0];
}

TEST(VideoSourceFromImage, HeldFramesKeepTheirPixelsAndReleasedOnesAreWrittenAgain)
{
    painted_source painted(64, 48);
    video_data_timed_ptr first = painted.source.read_video();
    video_data_timed_ptr second = painted.source.read_video();
    EXPECT_EQ(red(first), 0);
    EXPECT_EQ(red(second), 1);
    const uint8_t* const first_pixels = first->data->get_plane(0);
    EXPECT_NE(second->data->get_plane(0), first_pixels);

    first.reset();
    video_data_timed_ptr third = painted.source.read_video();
    EXPECT_EQ(third->data->get_plane(0), first_pixels);
    EXPECT_EQ(red(third), 2);
    EXPECT_EQ(red(second), 1);
    EXPECT_EQ(third->position, 80);

    // More frames held at once than are kept: each its own picture, each right.
    std::vector<video_data_timed_ptr> held;
    for (int i = 0; i < 20; ++i)
        held.push_back(painted.source.read_video());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(red(held[i]), 3 + i);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(held[i]->data->get_plane(0), held[j]->data->get_plane(0));
    }
    EXPECT_EQ(red(second), 1);
    EXPECT_EQ(red(third), 2);
}

TEST(VideoSourceFromImage, FramesOutliveTheSource)
{
    video_data_timed_ptr kept;
    {
        painted_source painted(16, 8);
        kept = painted.source.read_video();
        video_data_timed_ptr released = painted.source.read_video();
    }
    EXPECT_EQ(red(kept), 0);
    kept.reset();   // its picture has no spare to go to: freed (ASan checks)
}

TEST(VideoSourceFromImage, ANewFrameSizeGetsNewPictures)
{
    painted_source painted(64, 48);
    video_data_timed_ptr first = painted.source.read_video();
    first.reset();
    {
        boost::mutex::scoped_lock lock(painted.frame.mutex);
        painted.frame.image->recreate(32, 24);
    }
    painted.paint(40);
    video_data_timed_ptr resized = painted.source.read_video();
    EXPECT_EQ(resized->data->get_width(), 32);
    EXPECT_EQ(resized->data->get_height(), 24);
    EXPECT_EQ(red(resized), 1);
}

} // namespace
