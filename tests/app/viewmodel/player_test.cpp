// ViewModel::Player against a recording stand-in of the slideshow: the frame
// height it applies, and the order of opening and closing the preview; the
// player plays through the tests' null sink.
#include "ViewModel/Player.h"

#include "support/fake_source.h"
#include "support/qt/qt_wait.h"

#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slideshow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Multimedia::Player;
using namespace framory::test;
namespace slideshow2 = orvane::media::slideshow2;

namespace {

// Records the calls the view model makes, as text, in order.
class RecordingPreviewSlideshow : public slideshow2::slideshow {
    // Logs the source, settings, output and photo-requirement calls as text; every other slideshow
    // call is a no-op returning an empty value.
    class Impl : public slideshow2::slideshow::Impl {
    public:
        boost::shared_ptr<orvane::media::av_source> get_slideshow_source() override
        {
            calls.push_back("source");
            return source;
        }
        slideshow2::slide_ptr insert_slide(std::size_t) override { return {}; }
        slideshow2::slide_ptr add_slide() override { return {}; }
        void move_slide(std::size_t, std::size_t) override {}
        void remove_slide(std::size_t) override {}
        slideshow2::slide_ptr get_slide(std::size_t) override { return {}; }
        std::size_t get_slides_count() const override { return 0; }
        std::size_t index_of(const slideshow2::slide_ptr&) const override { return 0; }
        void clear() override {}
        void set_audio(boost::shared_ptr<orvane::media::audio_track>) override {}
        void apply_settings(boost::shared_ptr<orvane::media_settings> settings) override
        {
            std::ostringstream text;
            // The settings are printed through their stream operator, giving text such as
            // {"frame-height":"480"}, which the tests compare exactly.
            text << "apply " << *settings;
            calls.push_back(text.str());
        }
        void output_enabled(bool enabled) override { calls.push_back(enabled ? "output on" : "output off"); }
        void require_photos(bool required) override { calls.push_back(required ? "photos required" : "photos optional"); }
        void on_change_timeline() override {}
        void on_change_video_format() override {}

        std::vector<std::string> calls;
        boost::shared_ptr<FakeSource> source;
    };

public:
    // A source of `frames` video frames and `audioMs` of sound.
    RecordingPreviewSlideshow(int frames, double audioMs) : RecordingPreviewSlideshow(new Impl)
    {
        impl_->source = boost::make_shared<FakeSource>(frames, audioMs);
        // Every seek of the source is logged as "seek N", with the position cut to an int.
        impl_->source->onSeek([this](double position) { impl_->calls.push_back("seek " + std::to_string(int(position))); });
    }

    // Returns the log and empties it, so each step checks only the calls it caused.
    std::vector<std::string> takeCalls() { return std::exchange(impl_->calls, {}); }
    FakeSource& source() { return *impl_->source; }

private:
    // The private constructor hands the Impl to slideshow and keeps a plain pointer to reach its
    // log and source.
    explicit RecordingPreviewSlideshow(Impl* impl) : slideshow(impl), impl_(impl) {}
    Impl* impl_;   // owned by slideshow
};

using Calls = std::vector<std::string>;

} // namespace

// The applied frame height follows the shown height but never exceeds 480; a height equal to the
// applied one applies nothing and emits no signal.
TEST(PlayerViewModel, FrameHeightFollowsTheShownHeightUpTo480Lines)
{
    auto show = boost::make_shared<RecordingPreviewSlideshow>(25, 1000);
    ViewModel::Player preview(show);
    EXPECT_EQ(preview.surfaceHeight(), 480);
    // The constructor applies the 480-line default before any surface height is set.
    EXPECT_EQ(show->takeCalls(), (Calls{"apply {\"frame-height\":\"480\"}"}));

    QSignalSpy heights(&preview, &ViewModel::Player::surfaceHeightChanged);
    struct Step {
        int shown;
        int applied;
        Calls calls;
    };
    // 300 applies 300; 300 again does nothing; 700 is capped to 480; 481 caps to the 480 already
    // applied, so nothing is sent.
    for (const Step& step : {Step{300, 300, {"apply {\"frame-height\":\"300\"}"}}, Step{300, 300, {}},
                             Step{700, 480, {"apply {\"frame-height\":\"480\"}"}}, Step{481, 480, {}}}) {
        preview.setSurfaceHeight(step.shown);
        EXPECT_EQ(preview.surfaceHeight(), step.applied) << "shown " << step.shown;
        EXPECT_EQ(show->takeCalls(), step.calls) << "shown " << step.shown;
    }
    // Two surfaceHeightChanged signals: 300 and the cap to 480.
    EXPECT_EQ(heights.count(), 2);
}

TEST(PlayerViewModel, OpeningPlaysTheSlideshowFromItsStartAndClosingStopsEverything)
{
    auto show = boost::make_shared<RecordingPreviewSlideshow>(25, 1000);
    ViewModel::Player preview(show);
    Multimedia::Qml::VideoSurface surface;
    QSignalSpy surfaces(&preview, &ViewModel::Player::surfaceChanged);
    // Setting the same surface twice emits surfaceChanged once.
    preview.setSurface(&surface);
    preview.setSurface(&surface);
    EXPECT_EQ(surfaces.count(), 1);
    EXPECT_EQ(preview.surface(), &surface);
    // Discards the constructor's apply, so the next check sees only what initialize does.
    show->takeCalls();

    preview.initialize();
    // The preview settings first, the height too (a render may have changed
    // it), then the source from its start, with the read-ahead on before the
    // player reads from it.
    EXPECT_EQ(show->takeCalls(), (Calls{"apply {\"frame-height\":\"480\";\"video-frame-rate\":\"25\"}", "source",
                                        "seek 0", "output on"}));
    Multimedia::Qml::VideoPlayer* player = preview.player();
    ASSERT_EQ(player->state(), Player::PauseState);
    // maxTime follows the source's 1000 ms of sound.
    EXPECT_EQ(player->maxTime(), 1000);
    EXPECT_TRUE(surface.videoData()) << "paused on the first frame";

    player->play();
    ASSERT_TRUE(waitFor([&] { return player->time() >= 200; }));
    preview.deinitialize();
    EXPECT_EQ(player->state(), Player::StopState);
    EXPECT_EQ(player->time(), 0);
    EXPECT_EQ(player->maxTime(), 0);
    EXPECT_FALSE(surface.videoData()) << "closed shows black";
    // Rewound to 0 before the source was let go; the read-ahead off last.
    EXPECT_EQ(show->takeCalls(), (Calls{"seek 0", "output off"}));

    // Opened again: the same source from its start.
    preview.initialize();
    EXPECT_EQ(player->state(), Player::PauseState);
    // Opened again, it is paused at 0.
    EXPECT_EQ(player->time(), 0);
    preview.deinitialize();
}

// With no sound the player stays stopped with maxTime 0 and no picture, and deinitialize still
// turns the output off last.
TEST(PlayerViewModel, ASlideshowWithoutSoundLeavesThePlayerStopped)
{
    auto show = boost::make_shared<RecordingPreviewSlideshow>(25, 0);
    ViewModel::Player preview(show);
    Multimedia::Qml::VideoSurface surface;
    preview.setSurface(&surface);
    preview.initialize();
    EXPECT_EQ(preview.player()->state(), Player::StopState);
    EXPECT_EQ(preview.player()->maxTime(), 0);
    EXPECT_FALSE(surface.videoData()) << "the picture stays black";
    preview.deinitialize();
    EXPECT_EQ(show->takeCalls().back(), "output off");
}
