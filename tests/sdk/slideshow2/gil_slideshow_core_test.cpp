// The frame renderer through the slideshow's source: which slides a time
// shows and how bright, seeking with and without the read-ahead, slides not
// ready yet, the soundtrack's length and fade.
#include "support/slideshow_render_fixtures.h"

#include "orvane/media/audio_data.h"
#include "orvane/media/audio_track.h"
#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"
#include "slideshow2/produce_errors.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

using namespace framory::test;
using orvane::media::av_source;

struct rgb {
    int r, g, b;
};

// The frame the source hands out first after seeking to t; its centre.
rgb frame_at(av_source& source, double t)
{
    source.seek(t);
    auto frame = source.video()->read_video();
    if (!frame)
        return {-1, -1, -1};
    EXPECT_EQ(frame->position, t);
    const auto& picture = *frame->data;
    const std::uint8_t* p = picture.get_plane(0) + picture.get_height() / 2 * picture.get_line_size(0) +
                            picture.get_width() / 2 * 3;
    return {p[0], p[1], p[2]};
}

#define EXPECT_RGB_NEAR(got, r_, g_, b_)                                                                            \
    do {                                                                                                            \
        const rgb seen = (got);                                                                                     \
        EXPECT_NEAR(seen.r, r_, 2);                                                                                 \
        EXPECT_NEAR(seen.g, g_, 2);                                                                                 \
        EXPECT_NEAR(seen.b, b_, 2);                                                                                 \
    } while (0)

// Three slides, red, blue and green, 4 s each with 1 s transitions (c =
// 500 ms): D = 12 s.
class ThreeSlides : public testing::Test {
protected:
    void SetUp() override
    {
        show_ = new_slideshow();
        const rgb colours[] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
        int k = 0;
        for (const rgb& c : colours) {
            auto slide = show_->add_slide();
            ASSERT_EQ(open_and_wait(*slide, solid_jpeg(dir_, "p" + std::to_string(k++), 80, 60, c.r, c.g, c.b)),
                      show2::slide::open_ok);
        }
        apply_timing(*show_, "4", "1");
        source_ = show_->get_slideshow_source();
    }

    TempDir dir_;
    show2::slideshow_ptr show_;
    boost::shared_ptr<av_source> source_;
};

// Red and blue decode as 254; at the boundary each is at 1/11 (23), at
// 3800 red is at r(200) = 0.4545 (115) and blue still at 0, the last slide
// fades to 0.5 at 11 750.
TEST_F(ThreeSlides, TransitionsDipAndTheEndFades)
{
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read-ahead" : "direct");
        show_->output_enabled(readAhead);
        EXPECT_RGB_NEAR(frame_at(*source_, 0), 254, 0, 0);
        EXPECT_RGB_NEAR(frame_at(*source_, 1000), 254, 0, 0);
        EXPECT_RGB_NEAR(frame_at(*source_, 3800), 115, 0, 0);
        EXPECT_RGB_NEAR(frame_at(*source_, 4000), 23, 0, 23);
        EXPECT_RGB_NEAR(frame_at(*source_, 4100), 0, 0, 69);
        EXPECT_RGB_NEAR(frame_at(*source_, 5000), 0, 0, 254);
        EXPECT_RGB_NEAR(frame_at(*source_, 11750), 0, 127, 0);
    }
}

// Frames read on after a seek follow the timeline from there.
TEST_F(ThreeSlides, ReadingOnAfterSeek)
{
    show_->output_enabled(true);
    source_->seek(3960);
    const double want[] = {3960, 4000, 4040};
    for (double t : want) {
        auto frame = source_->video()->read_video();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->position, t);
    }
    EXPECT_RGB_NEAR(frame_at(*source_, 8000), 0, 23, 23);
}

// A slide whose photo is not open yet is left out of its frames; once
// opened it appears without any further change to the slideshow.
TEST_F(ThreeSlides, SlideWithoutPhotoIsSkippedUntilItsPhotoOpens)
{
    auto late = show_->insert_slide(1);   // now red, late, blue, green: 16 s
    EXPECT_RGB_NEAR(frame_at(*source_, 6000), 0, 0, 0);
    EXPECT_RGB_NEAR(frame_at(*source_, 2000), 254, 0, 0);
    ASSERT_EQ(open_and_wait(*late, solid_jpeg(dir_, "late", 60, 80, 255, 255, 255)), show2::slide::open_ok);
    EXPECT_RGB_NEAR(frame_at(*source_, 6000), 254, 254, 254);
}

// The blue photo's file goes away after it was opened. The preview never
// shows black for it: a frame of its slide keeps the picture before it.
// With photos required (a render into a file) that frame fails with the
// error that names the file, directly and through the read-ahead.
TEST_F(ThreeSlides, UnreadablePhotoKeepsTheFrameBeforeOrFailsWhenRequired)
{
    const std::string gone = dir_.file("p1.jpg");
    boost::filesystem::remove(gone);
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read-ahead" : "direct");
        show_->output_enabled(readAhead);
        EXPECT_RGB_NEAR(frame_at(*source_, 1000), 254, 0, 0);
        EXPECT_RGB_NEAR(frame_at(*source_, 6000), 254, 0, 0);
        EXPECT_RGB_NEAR(frame_at(*source_, 10000), 0, 254, 0);
    }

    const auto names_the_photo = [&](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "no error";
        } catch (const show2::error_unreadable_photo& e) {
            const std::string* path = boost::get_error_info<boost::errinfo_file_name>(e);
            ASSERT_TRUE(path);
            EXPECT_EQ(*path, gone);
        }
    };
    show_->require_photos(true);
    show_->output_enabled(false);
    names_the_photo([&] { source_->seek(6000); });
    show_->output_enabled(true);
    source_->seek(3000);
    names_the_photo([&] {
        for (int frame = 0; frame < 300; ++frame)
            if (!source_->video()->read_video())
                return;
    });
    show_->output_enabled(false);
    show_->require_photos(false);
}

TEST_F(ThreeSlides, SilenceLastsAsLongAsTheSlides)
{
    show_->set_audio(nullptr);
    EXPECT_EQ(source_->audio()->get_duration(), 12000);
    EXPECT_EQ(source_->video()->get_duration(), 12000);
    show_->remove_slide(2);
    EXPECT_EQ(source_->audio()->get_duration(), 8000);
}

class Soundtrack : public ThreeSlides {
protected:
    // 20 s of constant level 0.5 (16384 as 16-bit samples), mono.
    orvane::media::audio_track_ptr constant_track(const char* seconds)
    {
        const std::string wav = dir_.file(std::string("dc") + seconds + ".wav");
        const ProcessResult made = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                               std::string("aevalsrc=0.5:s=8000:d=") + seconds, "-c:a",
                                               "pcm_s16le", "-y", wav});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return orvane::media::audio_track_create::open_audio(wav.c_str(), nullptr, false);
    }

    static int first_sample(const orvane::media::audio_data_timed& block)
    {
        std::int16_t sample;
        std::memcpy(&sample, block.data->get_data_at(0, 0), 2);
        return sample;
    }
};

// With T = 1000 and D = 12 000 the music is at full level until 10 000,
// half way down at 10 900 and ends at 11 800.
TEST_F(Soundtrack, FadesOutBeforeTheEnd)
{
    show_->set_audio(constant_track("20"));
    EXPECT_EQ(source_->audio()->get_duration(), 12000);   // the slides decide, not the music
    source_->seek(9800);
    std::map<int, int> level;   // first sample of each block by its start
    double end = 9800;
    while (auto block = source_->audio()->read_audio(100)) {
        level[static_cast<int>(std::lround(block->position))] = first_sample(*block);
        end = block->position + block->duration;
        ASSERT_LT(end, 20000);
    }
    EXPECT_NEAR(level.at(9800), 16384, 2);
    EXPECT_NEAR(level.at(10000), 16384, 2);
    EXPECT_NEAR(level.at(10900), 8192, 40);
    EXPECT_NEAR(end, 11800, 100);
}

// Aligned to a 9 s soundtrack, three slides last 3 s each whatever the
// slide duration says.
TEST_F(Soundtrack, AlignedSlidesShareTheMusic)
{
    show_->apply_settings(settings_of({{"align-to-audio", "1"}}));
    show_->set_audio(constant_track("9"));
    show_->apply_settings(settings_of({{"transition-duration", "1"}}));   // the timeline hook, as the preview's frame rate does
    EXPECT_NEAR(source_->video()->get_duration(), 9000, 1);
    EXPECT_NEAR(source_->audio()->get_duration(), 9000, 1);
    EXPECT_RGB_NEAR(frame_at(*source_, 4500), 0, 0, 254);
    EXPECT_RGB_NEAR(frame_at(*source_, 7500), 0, 254, 0);
}

} // namespace
