// The assembled slideshow: creation settings, the slide limit, and edits on
// one thread while the read-ahead renders on another.
#include "support/slideshow_render_fixtures.h"
#include "slideshow_fixtures.h"

#include "orvane/media/media_source.h"
#include "orvane/media/video_format.h"
#include "orvane/slideshow2/photo_manager.h"

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace framory::test;

TEST(SlideshowCreate, SlideshowKeysWaitForApplySettings)
{
    auto show = show2::slideshow_create::create(
        settings_of({{"hardware-concurrency", "3"}, {"frame-height", "720"}, {"slide-duration", "4"}}));
    show->add_slide();
    auto source = show->get_slideshow_source();
    EXPECT_EQ(source, show->get_slideshow_source());
    EXPECT_EQ(source->video()->get_video_format()->get_width(), 0);
    EXPECT_EQ(source->video()->get_duration(), 0);
    EXPECT_EQ(impl_of(*show).context().photos->threads_count(), 3u);
}

TEST(SlideshowCreate, ThreadCountMustBeANumber)
{
    for (const char* bad : {"many", "-1", "2.5"})
        EXPECT_THROW(show2::slideshow_create::create(settings_of({{"hardware-concurrency", bad}})),
                     boost::bad_lexical_cast)
            << bad;
    EXPECT_NO_THROW(show2::slideshow_create::create(settings_of({{"hardware-concurrency", ""}})));
}

// Renderer, cache and source see the limited count; the list keeps all.
TEST(SlideshowCreate, SlideLimit)
{
    show2::slideshow_ptr show = new_slideshow();
    for (int i = 0; i < 5; ++i)
        show->add_slide();
    apply_timing(*show, "4", "1");
    for (const auto& [limit, count] : {std::pair{"2", 2u}, {"-1", 5u}, {"0", 5u}, {"9", 5u}}) {
        show->apply_settings(settings_of({{"limit-slides", limit}}));
        EXPECT_EQ(show->get_slides_count(), count) << limit;
        EXPECT_EQ(show->get_slideshow_source()->video()->get_duration(), 4000.0 * count) << limit;
    }
    show->apply_settings(settings_of({{"limit-slides", "2"}}));
    EXPECT_NO_THROW(show->get_slide(4));
}

// With face detection on, the first frame of a slide waits (holding the
// frame lock) for the face; the detection ends without that lock, so the
// frame comes, zoomed at the face.
TEST(SlideshowCreate, FirstFrameWaitsForTheFace)
{
    auto show = show2::slideshow_create::create(
        settings_of({{"hardware-concurrency", "2"}, {"facedetect-xml", slideshow::cascadeXml().c_str()}}));
    ASSERT_EQ(open_and_wait(*show->add_slide(), slideshow::messiJpeg()), show2::slide::open_ok);
    apply_timing(*show, "4", "1");
    show->apply_settings(settings_of({{"ken-burns", "1"}, {"face-detect", "1"}}));
    auto source = show->get_slideshow_source();
    source->seek(0);
    auto frame = source->video()->read_video();
    ASSERT_TRUE(frame);
    const auto* slide = dynamic_cast<show2::common_slide_impl*>(show->get_slide(0)->get_impl());
    ASSERT_TRUE(slide);
    EXPECT_TRUE(slide->is_face_deteced());
    EXPECT_TRUE(slide->get_face_description().found);
}

// The GUI thread edits the slideshow while the read-ahead renders it and a
// consumer reads: every change waits for the frame in progress. Then the
// slideshow goes with the read-ahead still running (and its photo loads
// maybe too), and the source held on ends at once.
TEST(SlideshowCreate, EditsWhileTheReadAheadRenders)
{
    TempDir dir;
    show2::slideshow_ptr show = new_slideshow();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(open_and_wait(*show->add_slide(), solid_jpeg(dir, "p" + std::to_string(k), 80, 60, 90 * k, 60, 30)),
                  show2::slide::open_ok);
    apply_timing(*show, "0.2", "0.1");
    show->output_enabled(true);
    auto source = show->get_slideshow_source();
    source->seek(0);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread consumer([&] {
        while (!stop) {
            if (source->video()->read_video())
                ++frames;
            else
                source->seek(0);
        }
    });
    struct join_at_exit {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~join_at_exit()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } joined{stop, consumer};
    // Each round waits for the consumer to get another frame, so that edits
    // and renders really interleave.
    auto frames_beyond = [&](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (frames.load() <= count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return frames.load() > count;
    };
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(frames_beyond(round)) << round;
        auto added = show->insert_slide(1);
        show->apply_settings(settings_of({{"transition-duration", round % 2 ? "0.05" : "0.1"}}));
        show->move_slide(0, 2);
        show->set_audio(nullptr);
        show->remove_slide(show->index_of(added));
        show->apply_settings(settings_of({{"frame-height", round % 2 ? "36" : "48"}}));
    }
    ASSERT_TRUE(frames_beyond(20));
    stop = true;
    consumer.join();
    show.reset();   // with the read-ahead still rendering
    EXPECT_FALSE(source->video()->read_video());
}

} // namespace
