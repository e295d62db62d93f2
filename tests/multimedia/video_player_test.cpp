// VideoPlayer: which frame the clock picks (a fake stream and clock), and the
// pictures a surface gets from a real file while the player plays, pauses
// and seeks through the tests' null sink.
#include "Multimedia/Qml/FrameSelection.h"
#include "Multimedia/Qml/VideoPlayer.h"
#include "Multimedia/Qml/VideoSurface.h"

#include "support/fake_source.h"
#include "support/qt/sound_peer.h"
#include "support/qt/surface_colors.h"
#include "support/qt/qt_wait.h"

#include "orvane/media/av_video_file.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Multimedia::Player;
using Multimedia::Qml::VideoPlayer;
using Multimedia::Qml::VideoSurface;
using namespace framory::test;

namespace {

struct PickCase {
    double clock;
    bool ready;                  // the producer has the next frame
    std::vector<double> skips;   // what the stream was asked to skip
    int reads;
    double shown;                // position of the frame held afterwards
};

void PrintTo(const PickCase& c, std::ostream* out)
{
    *out << "clock " << c.clock << (c.ready ? "" : ", producer behind");
}

class FrameSelection : public testing::TestWithParam<PickCase> {};

// A player showing a fake source of 25 frames and 1 s of sound: paused on
// its first frame, when an output device opened.
struct PlayerOfFakeSource {
    boost::shared_ptr<FakeSource> source = boost::make_shared<FakeSource>(25, 1000);
    VideoSurface surface;
    VideoPlayer player;
    PlayerOfFakeSource()
    {
        player.resetSurface(&surface);
        player.resetSource(source);
    }
};

} // namespace

// A frame held at 1000 ms for 40 ms, the stream at 1040: the frame whose
// time holds the clock is shown, never one before it (late) or after it
// (early), and a producer without a frame leaves the held one on screen.
TEST_P(FrameSelection, ShowsTheFrameWhoseTimeHoldsTheClock)
{
    const PickCase& c = GetParam();
    FakeVideo stream(100);
    stream.seek(1040);
    stream.ready = c.ready;
    auto held = boost::make_shared<orvane::media::video_data_timed>(
        orvane::media::video_data_timed{boost::make_shared<TestPicture>(), 40.0, 1000.0});
    orvane::media::video_data_timed_ptr frame = held;

    const bool replaced = Multimedia::Qml::advanceFrame(frame, stream, c.clock);
    EXPECT_EQ(stream.skips, c.skips);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->position, c.shown);
    EXPECT_EQ(replaced, frame != held);
    EXPECT_EQ(stream.reads, c.reads);
    if (replaced)
        EXPECT_LE(frame->position, c.clock) << "shown early";
}

INSTANTIATE_TEST_SUITE_P(
    HeldAt1000For40, FrameSelection,
    testing::Values(PickCase{1039, true, {}, 0, 1000}, PickCase{1040, true, {}, 1, 1040},
                    PickCase{1079, true, {}, 1, 1040}, PickCase{1080, true, {}, 2, 1080},
                    PickCase{1081, true, {}, 2, 1080}, PickCase{1161, true, {80}, 2, 1160},
                    // a late timer: a second and a half behind
                    PickCase{2517, true, {1400}, 2, 2480},
                    // the producer is behind: the held frame stays and nothing is skipped
                    PickCase{1039, false, {}, 0, 1000}, PickCase{1050, false, {}, 0, 1000},
                    PickCase{1161, false, {}, 0, 1000}));

// A producer that was behind delivers late: the late frame is read and the
// one holding the clock follows at once, without a skip over frames made.
TEST(FrameSelectionCatchUp, AProducerBehindIsReadFromItsPositionOnceReady)
{
    FakeVideo stream(100);
    stream.seek(1040);
    stream.ready = false;
    orvane::media::video_data_timed_ptr frame = boost::make_shared<orvane::media::video_data_timed>(
        orvane::media::video_data_timed{boost::make_shared<TestPicture>(), 40.0, 1000.0});
    EXPECT_FALSE(Multimedia::Qml::advanceFrame(frame, stream, 1090));
    stream.ready = true;
    EXPECT_TRUE(Multimedia::Qml::advanceFrame(frame, stream, 1115));
    EXPECT_TRUE(stream.skips.empty());
    EXPECT_EQ(frame->position, 1080);
}

TEST(FrameSelectionStart, WithoutAFrameReadsTheNextAndAtTheEndHoldsNone)
{
    FakeVideo stream(1);
    orvane::media::video_data_timed_ptr frame;
    ASSERT_TRUE(Multimedia::Qml::advanceFrame(frame, stream, 5000));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->position, 0);
    EXPECT_TRUE(stream.skips.empty());
    ASSERT_TRUE(Multimedia::Qml::advanceFrame(frame, stream, 5000));
    EXPECT_FALSE(frame) << "the stream ended";
}

TEST(VideoPlayer, PausedSeeksShowTheFrameAtTheNewPosition)
{
    VideoSurface surface;
    VideoPlayer player;
    player.resetSurface(&surface);
    QSignalSpy aspects(&player, &VideoPlayer::aspectChanged);
    player.resetSource(orvane::media::av_source_creator::create(soundFixture("colors.mkv").c_str()));
    ASSERT_EQ(player.state(), Player::PauseState);
    ASSERT_EQ(aspects.count(), 1);
    EXPECT_FLOAT_EQ(aspects.first().at(0).toFloat(), 640.0f / 360.0f);

    EXPECT_EQ(shownColor(surface), "red");
    for (const auto& [time, color] : {std::pair<qlonglong, std::string>{1500, "green"}, {2600, "blue"}, {200, "red"}}) {
        player.setTime(time);
        EXPECT_EQ(player.state(), Player::PauseState);
        EXPECT_EQ(shownColor(surface), color) << "at " << time;
    }
}

TEST(VideoPlayer, PlayingFollowsTheAudioClockAndTheEndShowsTheStartAgain)
{
    VideoSurface surface;
    VideoPlayer player;
    player.resetSurface(&surface);
    player.resetSource(orvane::media::av_source_creator::create(soundFixture("colors.mkv").c_str()));
    ASSERT_EQ(player.state(), Player::PauseState);
    QSignalSpy completed(&player, &VideoPlayer::completed);

    // The surface shows the colour of the clock's time. On a loaded machine
    // the clock may run past the next colour before this thread looks (it
    // runs on while the stream stalls, up to the end, where no frame is
    // left), so the colour is that of the time read with it.
    const auto colorAt = [](qlonglong time) {
        return time < 1000 ? "red" : time < 2000 ? "green" : time < 3000 ? "blue" : "";
    };
    player.play();
    for (const qlonglong from : {1100, 2100}) {
        std::string seen, last;   // the changes of colour this thread saw, for a failure
        ASSERT_TRUE(waitFor(
            [&] {
                const qlonglong time = player.time();
                const std::string shown = shownColor(surface);
                if (shown != last)
                    seen += " " + shown + " at " + std::to_string(time) + " ms;";
                last = shown;
                return time >= from && shown == colorAt(time);
            },
            kPlaybackDeadlineMs))
            << "completed " << completed.count() << " times; seen" << seen;
    }
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));
    EXPECT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(shownColor(surface), "red");
}

// The clock stands at the sound's last callback while the device plays out
// what it holds: the last frames' time never comes on the clock.
TEST(VideoPlayer, TheEndOfTheSoundShowsTheLastFrameBeforeTheStartAgain)
{
    PlayerOfFakeSource f;
    ASSERT_EQ(f.player.state(), Player::PauseState);
    // As the play ends (paused, before going back to the start): the last
    // frame the stream made and the picture on screen.
    orvane::media::video_data_timed_ptr lastMade;
    orvane::media::video_data_ptr shown;
    QObject::connect(&f.player, &Player::stateChanged, [&](Player::State state) {
        if (state == Player::PauseState && !lastMade) {
            lastMade = f.source->fakeVideo()->lastMade;
            shown = f.surface.videoData();
        }
    });
    QSignalSpy completed(&f.player, &VideoPlayer::completed);
    f.player.play();
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));
    ASSERT_TRUE(lastMade);
    EXPECT_EQ(lastMade->position, 960) << "the source's last frame was read";
    EXPECT_EQ(shown, lastMade->data) << "and shown";
    EXPECT_EQ(f.source->fakeVideo()->get_current_pos(), 40) << "then the first frame again";
}

TEST(VideoPlayer, ANewSourceShowsItsFirstFrame)
{
    PlayerOfFakeSource f;
    ASSERT_EQ(f.player.state(), Player::PauseState);
    // One read: the frame at 0 is shown, not dropped for the next one.
    EXPECT_EQ(f.source->fakeVideo()->reads, 1);
    EXPECT_EQ(f.source->fakeVideo()->get_current_pos(), 40);
    EXPECT_TRUE(f.surface.videoData());
    EXPECT_FLOAT_EQ(f.player.aspect(), 1280.0f / 720.0f);

    f.player.resetSource(f.source);   // the same source again changes nothing
    EXPECT_EQ(f.source->fakeVideo()->reads, 1);

    f.player.resetSource({});
    EXPECT_EQ(f.player.state(), Player::StopState);
    EXPECT_FALSE(f.surface.videoData()) << "stopped shows black";
}

TEST(VideoPlayer, WithoutVideoTheSoundPlaysAndTheSurfaceStaysBlack)
{
    VideoSurface surface;
    VideoPlayer player;
    player.resetSurface(&surface);
    player.resetSource(orvane::media::av_source_creator::create(soundFixture("tones.wav").c_str()));
    ASSERT_EQ(player.state(), Player::PauseState);
    EXPECT_FLOAT_EQ(player.aspect(), float(16.0 / 9.0));
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.time() >= 300; }, kPlaybackDeadlineMs));
    EXPECT_FALSE(surface.videoData());
}

TEST(VideoPlayer, VideoWithoutSoundStaysStoppedAndBlack)
{
    VideoSurface surface;
    VideoPlayer player;
    player.resetSurface(&surface);
    player.resetSource(orvane::media::av_source_creator::create(soundFixture("silent.mkv").c_str()));
    EXPECT_EQ(player.state(), Player::StopState);
    EXPECT_EQ(player.maxTime(), 0);
    EXPECT_FALSE(surface.videoData());
}

TEST(VideoPlayer, ASurfaceDeletedWhileAttachedIsNotTouched)
{
    auto surface = std::make_unique<VideoSurface>();
    VideoPlayer player;
    player.resetSurface(surface.get());
    player.resetSource(boost::make_shared<FakeSource>(25, 1000));
    ASSERT_TRUE(surface->videoData());
    surface.reset();
    player.setTime(400);   // would hand the deleted surface a frame
    player.resetSource({});
    EXPECT_EQ(player.state(), Player::StopState);
}
