// AudioPlayer through PortAudio into the tests' PulseAudio null sink: what
// reaches the sink (captured with parec, measured with sox), the clock, the
// end of the source, seeks, gain, and life without a sound server.
#include "Multimedia/AudioPlayer.h"

#include "support/fake_source.h"
#include "support/qt/sound_peer.h"
#include "support/qt/qt_wait.h"
#include "support/run_process.h"
#include "support/log_capture.h"

#include "orvane/media/av_video_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Multimedia::AudioPlayer;
using Multimedia::Player;
using namespace framory::test;

namespace {

// Lengths of played sound are checked within 0.15 s: a sink that ran dry on
// a loaded machine leaves clicks and bits of noise around its gaps.
boost::shared_ptr<orvane::media::av_source> openFile(const std::string& name)
{
    return orvane::media::av_source_creator::create(soundFixture(name).c_str());
}

// Which tone a stretch of played sound holds: its level around 440 Hz over
// its level around 880 Hz (about 15 for the 440 Hz tone, 0.04 for the 880 Hz
// one). Unlike a count of zero crossings, clicks of a loaded sink barely move it.
double toneRatio(const std::string& sound, double start, double length)
{
    return measureCapture(sound, start, length, {"sinc", "300-600"}).rms /
           measureCapture(sound, start, length, {"sinc", "700-1100"}).rms;
}

bool playToCompletion(AudioPlayer& player)
{
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    EXPECT_EQ(player.state(), Player::PlayState);
    return waitFor([&] { return completed.count() > 0; });
}

} // namespace

TEST(AudioPlayerSound, PlaysTheWholeSourceThenStandsPausedAtTheStart)
{
    AudioPlayer player;
    player.resetSource(openFile("tones.wav"));
    ASSERT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.maxTime(), 3000);
    EXPECT_EQ(player.time(), 0);

    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy times(&player, qOverload<qlonglong, bool>(&AudioPlayer::timeChanged));
    ASSERT_TRUE(playToCompletion(player));
    capture.finishAfter(0.3);

    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.time(), 0);
    // The clock ran forward by the periodic reports, up to about the end.
    qlonglong latest = 0;
    for (const QList<QVariant>& report : times)
        if (!report.at(1).toBool())
            latest = std::max(latest, report.at(0).toLongLong());
    EXPECT_GT(latest, 2700);

    const std::string sound = soundOnly(capture.path());
    EXPECT_NEAR(rawSeconds(sound), 3.0, 0.15);
    EXPECT_GT(toneRatio(sound, 0.2, 1.6), 5) << "440 Hz first";
    EXPECT_LT(toneRatio(sound, 2.2, 0.6), 0.2) << "then 880 Hz";
    // Full volume passes the samples unchanged.
    EXPECT_NEAR(measureCapture(sound, 0.2, 1.6).rms / measureFile(soundFixture("tones.wav"), 0.2, 1.6).rms, 1.0,
                0.03);
}

TEST(AudioPlayerSound, SeekWhilePlayingGoesOnFromTheNewPosition)
{
    AudioPlayer player;
    player.resetSource(openFile("tones.wav"));
    ASSERT_EQ(player.state(), Player::PauseState);

    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.time() >= 500; }));
    QSignalSpy times(&player, qOverload<qlonglong, bool>(&AudioPlayer::timeChanged));
    player.setTime(2000);
    ASSERT_GE(times.count(), 1);
    EXPECT_TRUE(times.first().at(1).toBool()) << "a seek is a deep time change";
    EXPECT_NEAR(times.first().at(0).toLongLong(), 2000, 1);
    EXPECT_EQ(player.state(), Player::PlayState);
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }));
    capture.finishAfter(0.3);

    // About 0.5 s of 440 Hz, then the last second of 880 Hz.
    const std::string sound = soundOnly(capture.path());
    const double length = rawSeconds(sound);
    EXPECT_NEAR(length, 1.5, 0.15);
    EXPECT_GT(toneRatio(sound, 0.1, 0.3), 5) << "440 Hz first";
    EXPECT_LT(toneRatio(sound, length - 0.85, 0.8), 0.2) << "then 880 Hz to the end";
}

TEST(AudioPlayerSound, SeekDropsTheAudioReadAheadOfThePlayedPosition)
{
    // Blocks of 1 s: when the seek comes, most of the first one still waits
    // in the player's buffers.
    auto source = boost::make_shared<FakeSource>(0, 2000);
    source->fakeAudio()->shape(1000, 1000);
    AudioPlayer player;
    player.resetSource(source);
    ASSERT_EQ(player.state(), Player::PauseState);

    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.time() >= 100; }));
    const double seekedAt = player.time() / 1000.0;   // later than 0.1 s on a loaded machine
    player.setTime(1000);
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }));
    capture.finishAfter(0.3);

    // 440 Hz up to the seek, then 1 s of 880 Hz; the rest of the first block
    // would have added most of a second of 440 Hz.
    const std::string sound = soundOnly(capture.path());
    EXPECT_NEAR(rawSeconds(sound), seekedAt + 1.0, 0.15);
    EXPECT_LT(toneRatio(sound, seekedAt + 0.15, 0.5), 0.2) << "880 Hz right after the seek";
}

struct GainCase {
    const char* name;
    int volume;
    bool muted;
    bool whilePlaying;   // set after the first 100 ms played, else before the source
    double ratio;        // of the fixture's RMS
};

class AudioPlayerGain : public testing::TestWithParam<GainCase> {};

TEST_P(AudioPlayerGain, ScalesWhatReachesTheSink)
{
    const GainCase& c = GetParam();
    AudioPlayer player;
    if (!c.whilePlaying) {
        player.setVolume(c.volume);
        player.setMuted(c.muted);
    }
    player.resetSource(openFile("tone1s.wav"));
    ASSERT_EQ(player.state(), Player::PauseState);

    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    double changedAt = 0;
    if (c.whilePlaying) {
        ASSERT_TRUE(waitFor([&] { return player.time() >= 100; }));
        changedAt = player.time() / 1000.0;   // later than 0.1 s on a loaded machine
        player.setVolume(c.volume);
        player.setMuted(c.muted);
    }
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }));
    capture.finishAfter(0.3);

    const double reference = measureFile(soundFixture("tone1s.wav"), 0.55, 0.4).rms;
    if (c.ratio == 0) {
        EXPECT_LT(measureCapture(capture.path(), 0, 10).maximum, 1e-4) << "muted, the sink hears nothing";
        return;
    }
    const double from = std::max(0.55, changedAt + 0.15);
    ASSERT_LT(from, 0.85) << "the volume came too late to measure";
    EXPECT_NEAR(measureCapture(soundOnly(capture.path()), from, 0.95 - from).rms / reference, c.ratio,
                c.ratio * 0.03);
}

INSTANTIATE_TEST_SUITE_P(AudioPlayerSound, AudioPlayerGain,
                         testing::Values(GainCase{"Volume60", 60, false, false, 0.6},
                                         GainCase{"MutedBeforeTheSource", 60, true, false, 0},
                                         GainCase{"Volume60WhilePlaying", 60, false, true, 0.6}),
                         [](const testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

TEST(AudioPlayer, VolumeReadsZeroWhileMutedAndSettingItUnmutes)
{
    AudioPlayer player;
    QSignalSpy volumes(&player, &AudioPlayer::volumeChanged);
    QSignalSpy mutes(&player, &AudioPlayer::mutedChanged);

    player.setVolume(60);
    player.setMuted(true);
    EXPECT_EQ(player.volume(), 0);
    player.setMuted(false);
    EXPECT_EQ(player.volume(), 60);
    player.setMuted(true);
    player.setVolume(40);   // unmutes
    EXPECT_FALSE(player.muted());
    EXPECT_EQ(player.volume(), 40);
    player.setVolume(40);   // no change, no signal

    QList<int> volumeValues;
    for (const QList<QVariant>& v : volumes)
        volumeValues << v.at(0).toInt();
    EXPECT_EQ(volumeValues, (QList<int>{60, 0, 60, 0, 40}));
    QList<bool> muteValues;
    for (const QList<QVariant>& m : mutes)
        muteValues << m.at(0).toBool();
    EXPECT_EQ(muteValues, (QList<bool>{true, false, true, false}));
}

TEST(AudioPlayerSound, SeeksStayInsideTheSource)
{
    auto source = boost::make_shared<FakeSource>(0, 10000);
    AudioPlayer player;
    player.resetSource(source);
    ASSERT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.maxTime(), 10000);
    QSignalSpy times(&player, qOverload<qlonglong, bool>(&AudioPlayer::timeChanged));

    struct Step {
        qlonglong asked, reached;
        int seeks;   // seeks of the source so far
    };
    for (const Step& step : {Step{3000, 3000, 1}, Step{12000, 0, 2}, Step{3000, 3000, 3}, Step{-5, 0, 4},
                             Step{0, 0, 4}, Step{10000, 10000, 5}}) {
        player.setTime(step.asked);
        EXPECT_EQ(player.time(), step.reached) << "asked " << step.asked;
        EXPECT_EQ(source->fakeAudio()->get_current_pos(), step.reached) << "asked " << step.asked;
        EXPECT_EQ(source->seeks(), step.seeks) << "asked " << step.asked;
    }
    EXPECT_EQ(times.count(), 5) << "setting the current time reports nothing";
    EXPECT_EQ(player.state(), Player::PauseState);
}

TEST(AudioPlayerSound, AnEndReportedBeforeASeekIsIgnored)
{
    auto source = boost::make_shared<FakeSource>(0, 1000);
    AudioPlayer player;
    player.resetSource(source);
    ASSERT_EQ(player.state(), Player::PauseState);
    int endsWhenCompleted = -1;
    QObject::connect(&player, &AudioPlayer::completed, [&] { endsWhenCompleted = source->fakeAudio()->ends(); });

    player.play();
    // The callback reaches the end and posts its report; the GUI thread has
    // not run its events yet when the user seeks back.
    ASSERT_TRUE(source->fakeAudio()->waitForEnds(1));
    player.setTime(500);
    ASSERT_EQ(player.state(), Player::PlayState);

    ASSERT_TRUE(waitFor([&] { return endsWhenCompleted != -1; }));
    EXPECT_EQ(endsWhenCompleted, 2) << "completed only after the second half second played";
    EXPECT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.time(), 0);
}

TEST(AudioPlayerSound, PlaySoundPlaysOnceAndLetsThePlayerGo)
{
    Capture capture;
    AudioPlayer::playSound(QString::fromStdString(soundFixture("tone1s.wav")));
    // The player closes its stream when it deletes itself: the sink then has
    // no input left.
    const auto sinkInputs = [] { return runProcess({"pactl", "list", "short", "sink-inputs"}).output; };
    ASSERT_TRUE(waitFor([&] { return !sinkInputs().empty(); }));
    ASSERT_TRUE(waitFor([&] { return sinkInputs().empty(); }));
    // Its deletion is queued: run it now, so the next test starts the sound
    // system afresh instead of sharing this player's device list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    capture.finishAfter(0.2);
    EXPECT_NEAR(rawSeconds(soundOnly(capture.path())), 1.0, 0.15);
}

TEST(AudioPlayerWithoutSound, NoServerListsNoDeviceAndStaysStoppedQuietly)
{
    ScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/framory-no-sound");
    AppLogCapture log;
    {
        AudioPlayer player;
        QSignalSpy states(&player, &Player::stateChanged);
        player.resetSource(openFile("tones.wav"));
        EXPECT_EQ(player.state(), Player::StopState);
        EXPECT_EQ(player.maxTime(), 0);
        EXPECT_EQ(player.time(), 0);
        EXPECT_EQ(states.count(), 0);
        player.play();
        EXPECT_EQ(player.state(), Player::StopState);
        // Nothing to play: the player it makes is gone again (the leak checker sees it).
        AudioPlayer::playSound(QString::fromStdString(soundFixture("tone1s.wav")));
        AudioPlayer::playSound("/nonexistent/sound.wav");
    }
    const std::vector<std::string> records = log.records();
    EXPECT_TRUE(records.empty()) << records.front();
}

TEST(AudioPlayerWithoutSound, ADeviceThatFailsToOpenIsReportedAndStopsThePlayer)
{
    TempDir folder;
    SoundServer vanishing(folder.file("server"));
    ScopedEnv server("PULSE_SERVER", vanishing.address().c_str());
    AppLogCapture log;
    {
        AudioPlayer player;
        // The first source starts PortAudio, which lists the running server's device.
        player.resetSource(openFile("tones.wav"));
        ASSERT_EQ(player.state(), Player::PauseState);
        vanishing.stop();
        player.resetSource(openFile("tones.wav"));
        EXPECT_EQ(player.state(), Player::StopState);
        EXPECT_EQ(player.maxTime(), 0);
    }
    const std::vector<std::string> records = log.records();
    ASSERT_FALSE(records.empty());
    for (const std::string& record : records)
        EXPECT_NE(record.find("[warning]"), std::string::npos) << record;
    EXPECT_NE(records.back().find("Cannot create audio stream. Portaudio exception : "), std::string::npos)
        << records.back();
}
