// ViewModel::Player on the real slideshow engine: three solid-colour photos
// and a soundtrack, previewed through the tests' null sink.
#include "ViewModel/Player.h"

#include "support/qt/sound_peer.h"
#include "support/qt/surface_colors.h"
#include "support/qt/qt_wait.h"
#include "support/slideshow_render_fixtures.h"

#include "orvane/media/audio_track.h"

#include <gtest/gtest.h>

using Multimedia::Player;
using namespace framory::test;

// Three one-second slides without transitions or Ken Burns and a one-second tone: about 3000 ms,
// red from 0, green at 1500, blue after 2000.
TEST(PlayerViewModelWithSlideshow, PreviewsPicturesAtTheShownHeightInStepWithTheSound)
{
    TempDir photos;
    show2::slideshow_ptr show = new_slideshow();
    show->apply_settings(settings_of({{"frame-aspect", "16/9"},
                                      {"slide-duration", "1"},
                                      {"transition-duration", "0"},
                                      {"ken-burns", "0"}}));
    for (const auto& [name, r, g, b] : {std::tuple{"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}})
        ASSERT_EQ(open_and_wait(*show->add_slide(), solid_jpeg(photos, name, 320, 180, r, g, b)), 0) << name;
    show->set_audio(orvane::media::audio_track_create::open_audio(soundFixture("tone1s.wav").c_str(), nullptr, true));

    ViewModel::Player preview(show);
    Multimedia::Qml::VideoSurface surface;
    preview.setSurface(&surface);
    preview.setSurfaceHeight(300);
    // A render in between leaves its preset's frame settings behind.
    show->apply_settings(settings_of({{"frame-height", "1080"}, {"video-frame-rate", "30"}}));
    preview.initialize();

    Multimedia::Qml::VideoPlayer* player = preview.player();
    ASSERT_EQ(player->state(), Player::PauseState);
    EXPECT_NEAR(player->maxTime(), 3000, 40);
    ASSERT_EQ(shownColor(surface), "red");
    EXPECT_EQ(surface.videoData()->get_height(), 300) << "the shown height, not the render's 1080 lines";

    player->setTime(1500);   // paused: the picture follows at once
    EXPECT_EQ(shownColor(surface), "green");
    player->setTime(0);

    player->play();
    // 2100 ms lies inside the third slide, between 2000 and 3000.
    ASSERT_TRUE(waitFor([&] { return player->time() >= 2100; }, kPlaybackDeadlineMs));
    EXPECT_TRUE(waitFor([&] { return shownColor(surface) == "blue"; }));
    // deinitialize stops, rewinds to 0 and clears the picture, so no colour is shown.
    preview.deinitialize();
    EXPECT_EQ(player->state(), Player::StopState);
    EXPECT_EQ(player->time(), 0);
    EXPECT_EQ(shownColor(surface), "");
}
