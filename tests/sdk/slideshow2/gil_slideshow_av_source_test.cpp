// The slideshow as a media source: frame steps and times, seeking with and
// without the read-ahead, the end of the timeline, the audio side.
#include "support/slideshow_render_fixtures.h"

#include "support/log_capture.h"

#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace framory::test;
using orvane::media::av_source;
using orvane::media::video_data_timed_ptr;

struct frame_time {
    double position, duration;
};

std::vector<frame_time> read_all(av_source& source)
{
    std::vector<frame_time> frames;
    while (video_data_timed_ptr frame = source.video()->read_video()) {
        frames.push_back({frame->position, frame->duration});
        if (frames.size() > 1000)
            break;
    }
    return frames;
}

// Slides without photos: the timeline still runs, the frames are black.
show2::slideshow_ptr show_of(int slides, const char* slide_s)
{
    show2::slideshow_ptr show = new_slideshow();
    for (int i = 0; i < slides; ++i)
        show->add_slide();
    apply_timing(*show, slide_s, "1");
    return show;
}

class FrameSteps : public testing::TestWithParam<bool> {
protected:
    // Every frame from 0, then one more read, which must be the end.
    std::vector<frame_time> frames_of(int slides, const char* slide_s)
    {
        show2::slideshow_ptr show = show_of(slides, slide_s);
        show->output_enabled(GetParam());
        auto source = show->get_slideshow_source();
        source->seek(0);
        std::vector<frame_time> frames = read_all(*source);
        EXPECT_FALSE(source->video()->read_video());
        return frames;
    }
};

// 12 s at 25 fps: 300 frames 40 ms apart, then the end.
TEST_P(FrameSteps, TwelveSecondsGiveThreeHundredFrames)
{
    const std::vector<frame_time> frames = frames_of(3, "4");
    ASSERT_EQ(frames.size(), 300u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        EXPECT_DOUBLE_EQ(frames[k].position, 40.0 * k) << k;
        EXPECT_DOUBLE_EQ(frames[k].duration, 40.0) << k;
    }
}

// 1010 ms: the 26th frame starts at 1000 and is cut to 10 ms.
TEST_P(FrameSteps, LastFrameEndsAtTheDuration)
{
    const std::vector<frame_time> frames = frames_of(1, "1.01");
    ASSERT_EQ(frames.size(), 26u);
    EXPECT_NEAR(frames.back().position, 1000, 1e-9);
    EXPECT_NEAR(frames.back().duration, 10, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, FrameSteps, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST(SlideshowSource, NoSlidesEndsAtOnce)
{
    show2::slideshow_ptr show = show_of(0, "4");
    auto source = show->get_slideshow_source();
    source->seek(0);
    EXPECT_FALSE(source->video()->read_video());
    EXPECT_EQ(source->video()->get_duration(), 0);
}

TEST(SlideshowSource, FormatFollowsTheSettings)
{
    show2::slideshow_ptr show = show_of(1, "4");
    auto format = show->get_slideshow_source()->video()->get_video_format();
    EXPECT_EQ(format->get_width(), 64);
    EXPECT_EQ(format->get_height(), 36);
    EXPECT_EQ(format->get_pix_fmt(), 2);   // packed RGB24
    show->apply_settings(settings_of({{"frame-height", "721"}}));
    format = show->get_slideshow_source()->video()->get_video_format();
    EXPECT_EQ(format->get_width(), 1280);
    EXPECT_EQ(format->get_height(), 720);
    EXPECT_EQ(show->get_slideshow_source()->video()->get_frame_rate(), 25);
}

TEST(SlideshowSource, NullSettingsAreLoggedAndIgnored)
{
    show2::slideshow_ptr show = show_of(3, "4");
    LogCapture warnings(orvane::orv_log_warning);
    show->get_slideshow_source()->apply_settings(nullptr);
    EXPECT_NE(warnings.text().find("[gil_slideshow_av_source_impl] apply_settings (null)"), std::string::npos);
    EXPECT_EQ(show->get_slideshow_source()->video()->get_duration(), 12000);
}

// Switching the read-ahead on again keeps the reader and what it queued:
// the frames go on without a gap.
TEST(SlideshowSource, ReadAheadOnTwiceKeepsTheReader)
{
    show2::slideshow_ptr show = show_of(3, "4");
    auto source = show->get_slideshow_source();
    source->seek(0);
    show->output_enabled(true);
    for (double want : {0.0, 40.0, 80.0})
        EXPECT_EQ(source->video()->read_video()->position, want);
    show->output_enabled(true);
    EXPECT_EQ(source->video()->read_video()->position, 120);
    show->output_enabled(false);
    show->output_enabled(false);
    source->seek(200);
    EXPECT_EQ(source->video()->read_video()->position, 200);
}

// Destroying the slideshow while the read-ahead renders, with the source
// still held: the thread ends, and the held source then ends at once.
TEST(SlideshowSource, OutlivesItsSlideshowSafely)
{
    show2::slideshow_ptr show = show_of(3, "4");
    show->output_enabled(true);
    auto source = show->get_slideshow_source();
    source->seek(0);
    ASSERT_TRUE(source->video()->read_video());
    show.reset();
    EXPECT_FALSE(source->video()->read_video());
    EXPECT_EQ(source->video()->get_duration(), 0);
    source->seek(100);
    EXPECT_FALSE(source->video()->read_video());
}

} // namespace
