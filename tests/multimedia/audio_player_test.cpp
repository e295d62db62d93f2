// AudioPlayer through PortAudio into the tests' PulseAudio null sink: what
// reaches the sink (captured with parec, measured with sox), the clock, the
// end of the source, seeks, gain, and life without a sound server.
#include "Multimedia/AudioPlayer.h"

#include "played_sound.h"
#include "support/fake_source.h"
#include "support/qt/sound_peer.h"
#include "support/qt/qt_wait.h"
#include "support/run_process.h"
#include "support/log_capture.h"

#include "orvane/media/av_video_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>

#include <iostream>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

using Multimedia::AudioPlayer;
using Multimedia::Player;
using namespace framory::test;

namespace {

// Where the source goes on after an underflow can be later than where it
// stopped: the sound server drops what came too late, or what the stream
// still held when it starts it afresh, and after a long stall it splices
// what arrives without a gap. The capture also misses the first and last few
// ms of a stream. The player hands every sample to PortAudio
// (AudioPlayerOutput.*); what the sink gets of it is checked to come once
// and in order, with each skip no longer than the sound server was seen to
// drop at once with 2 cores kept busy (up to 0.1 s at the end of a stream,
// a few ms elsewhere).
constexpr double kMaxDrop = 0.25;
// Bursts of a few samples where the server splices after a stall match the
// source too briefly to place.
constexpr double kMaxUnplaced = 0.001;
// Sound already in the sink when a seek aborts the stream still plays: up to
// the player's output latency (0.1 s) and the server's own bit.
constexpr double kHeldAtSeek = 0.15;
// Edges of pieces fall on samples under the level of sound: 1 ms of slack.
constexpr double kEdge = 0.001;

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
    return waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs);
}

// Checks that pieces [first, last) of a capture play the source from `from`
// (and to `to`) once and in order: nothing comes again, and no part is
// skipped by more than the sound server drops at once. Returns the source
// time skipped.
double expectPlaysOnce(std::vector<SourcePiece>::const_iterator first, std::vector<SourcePiece>::const_iterator last,
                       double from, std::optional<double> to = {})
{
    double dropped = 0;
    const auto skipped = [&](double time, const std::string& where) {
        EXPECT_GT(time, -kEdge) << "played again " << where;
        EXPECT_LE(time, kMaxDrop) << "skipped " << where;
        dropped += std::max(0.0, time);
    };
    skipped(first->from - from, "at the start");
    for (auto piece = std::next(first); piece != last; ++piece)
        skipped(piece->jump, "to " + std::to_string(piece->from) + " s");
    if (to)
        skipped(*to - std::prev(last)->to(), "at the end");
    return dropped;
}

// The underflows that the player counted and logged for the plays of one
// test, to set beside the gaps of its capture.
class UnderflowWarnings {
public:
    // Ends the log's capture.
    int count()
    {
        if (!log_)
            return counted_;
        static const std::regex ranDry("ran dry ([0-9]+) time");
        for (const std::string& record : log_->records()) {
            std::smatch match;
            if (std::regex_search(record, match, ranDry))
                counted_ += std::stoi(match[1]);
        }
        log_.reset();
        return counted_;
    }

private:
    std::optional<AppLogCapture> log_{std::in_place};
    int counted_ = 0;
};

// The gaps go to the test's output, so that a run on a loaded machine shows
// them, with the underflows the player counted: fewer than the gaps, since
// PortAudio flags those that ALSA reports to it, not every time the sound
// server's stream ran dry.
void report(const PlayedSound& played, UnderflowWarnings& underflows)
{
    const int counted = underflows.count();
    std::cout << "the player counted " << counted << " output underflows; " << played.describe() << std::endl;
}

// The player that playSound makes: it gets the end of its source as an event,
// and is gone once it deleted itself.
class SoundPlayerWatch : public QObject {
public:
    SoundPlayerWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~SoundPlayerWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool ended() const { return ended_; }
    bool gone() const { return ended_ && !player_; }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Type(1010) && qobject_cast<AudioPlayer*>(receiver)) {
            player_ = receiver;
            ended_ = true;
        }
        return false;
    }

private:
    QPointer<QObject> player_;
    bool ended_ = false;
};

// Seeks the player when its first end-of-source report arrives, before the
// player sees the report.
class SeekBeforeTheEnd : public QObject {
public:
    SeekBeforeTheEnd(AudioPlayer& player, qlonglong time) : player_(player), time_(time)
    {
        player.installEventFilter(this);
    }
    bool sought() const { return sought_; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Type(1010) && !sought_) {
            sought_ = true;
            player_.setTime(time_);
        }
        return false;
    }

private:
    AudioPlayer& player_;
    const qlonglong time_;
    bool sought_ = false;
};

} // namespace

TEST(AudioPlayerSound, PlaysTheWholeSourceThenStandsPausedAtTheStart)
{
    AudioPlayer player;
    player.resetSource(openFile("sweep3s.wav"));
    ASSERT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.maxTime(), 3000);
    EXPECT_EQ(player.time(), 0);

    UnderflowWarnings underflows;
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

    // Every sample as in the source (full volume passes them unchanged), from
    // its first to its last, each once.
    const PlayedSound played(capture.path(), fixtureSamples("sweep3s.wav"));
    report(played, underflows);
    SCOPED_TRACE(played.describe());
    const std::vector<SourcePiece>& pieces = played.pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_LE(played.unplacedSeconds(), kMaxUnplaced) << "nothing but the source";
    expectPlaysOnce(pieces.begin(), pieces.end(), 0, 3.0);
}

TEST(AudioPlayerSound, SeekWhilePlayingGoesOnFromTheNewPosition)
{
    AudioPlayer player;
    player.resetSource(openFile("sweep3s.wav"));
    ASSERT_EQ(player.state(), Player::PauseState);

    UnderflowWarnings underflows;
    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.time() >= 500; }, kPlaybackDeadlineMs));
    QSignalSpy times(&player, qOverload<qlonglong, bool>(&AudioPlayer::timeChanged));
    const double seekedAt = player.time() / 1000.0;
    QElapsedTimer seeking;
    seeking.start();
    player.setTime(2000);
    const qint64 seekMs = seeking.elapsed();
    ASSERT_GE(times.count(), 1);
    EXPECT_TRUE(times.first().at(1).toBool()) << "a seek is a deep time change";
    // The stream starts again before the report, so on a loaded machine its
    // callbacks may have moved the clock on by as much as the call took.
    EXPECT_GE(times.first().at(0).toLongLong(), 1999);
    EXPECT_LE(times.first().at(0).toLongLong(), 2001 + seekMs);
    EXPECT_EQ(player.state(), Player::PlayState);
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));
    capture.finishAfter(0.3);

    // The source from 0 up to about the seek, then from 2 s to its end.
    const PlayedSound played(capture.path(), fixtureSamples("sweep3s.wav"));
    report(played, underflows);
    SCOPED_TRACE(played.describe());
    const std::vector<SourcePiece>& pieces = played.pieces();
    EXPECT_LE(played.unplacedSeconds(), kMaxUnplaced) << "nothing but the source";
    const auto afterSeek =
        std::find_if(pieces.begin(), pieces.end(), [](const SourcePiece& p) { return p.from >= 2.0 - kEdge; });
    ASSERT_NE(afterSeek, pieces.begin()) << "nothing played before the seek";
    ASSERT_NE(afterSeek, pieces.end()) << "nothing played after the seek";
    expectPlaysOnce(pieces.begin(), afterSeek, 0);
    EXPECT_LT(std::prev(afterSeek)->to(), seekedAt + kHeldAtSeek) << "played on past the seek";
    expectPlaysOnce(afterSeek, pieces.end(), 2.0, 3.0);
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

    UnderflowWarnings underflows;
    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.time() >= 100; }, kPlaybackDeadlineMs));
    const double seekedAt = player.time() / 1000.0;   // later than 0.1 s on a loaded machine
    player.setTime(1000);
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));
    capture.finishAfter(0.3);

    // 440 Hz up to the seek, then 1 s of 880 Hz (less what the sound server
    // dropped); the rest of the first block would have added most of a
    // second of 440 Hz. The clock runs on while the stream stalls, so less
    // than seekedAt of 440 Hz may have played.
    const PlayedSound played(capture.path());
    report(played, underflows);
    const std::string sound = played.writeSoundOnly();
    const double length = rawSeconds(sound);
    EXPECT_LT(length, seekedAt + kHeldAtSeek + 1.0) << played.describe();
    const double after = std::min(seekedAt + kHeldAtSeek, length - 0.35);
    EXPECT_LT(toneRatio(sound, after, 0.3), 0.2) << "880 Hz right after the seek; " << played.describe();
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
    // A change while playing comes when this thread sees the clock move,
    // which on a loaded machine can be most of a second late: 3 s of tones
    // leave room to measure after it.
    const char* fixture = c.whilePlaying ? "tones.wav" : "tone1s.wav";
    player.resetSource(openFile(fixture));
    ASSERT_EQ(player.state(), Player::PauseState);

    UnderflowWarnings underflows;
    Capture capture;
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    double changedAt = 0;
    if (c.whilePlaying) {
        ASSERT_TRUE(waitFor([&] { return player.time() >= 100; }, kPlaybackDeadlineMs));
        changedAt = player.time() / 1000.0;   // later than 0.1 s on a loaded machine
        player.setVolume(c.volume);
        player.setMuted(c.muted);
    }
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));
    capture.finishAfter(0.3);

    const double reference = measureFile(soundFixture(fixture), 0.55, 0.4).rms;
    if (c.ratio == 0) {
        EXPECT_LT(measureCapture(capture.path(), 0, 10).maximum, 1e-4) << "muted, the sink hears nothing";
        return;
    }
    // What was played, but its first and last 50 ms. A position in it is at
    // or before the same position in the source (the sound server drops
    // samples at gaps) and the clock runs ahead of the source over gaps, so
    // 0.15 s after the change is after it.
    const PlayedSound played(capture.path());
    report(played, underflows);
    const std::string sound = played.writeSoundOnly();
    const double from = c.whilePlaying ? changedAt + 0.15 : 0.05;
    const double to = rawSeconds(sound) - 0.05;
    ASSERT_LT(from, to - 0.1) << "the volume came too late to measure; " << played.describe();
    EXPECT_NEAR(measureCapture(sound, from, to - from).rms / reference, c.ratio, c.ratio * 0.03) << played.describe();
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
    // The sound is decoded ahead of the play: where the source was sought is what counts.
    double soughtTo = -1;
    source->onSeek([&](double position) { soughtTo = position; });

    struct Step {
        qlonglong asked, reached;
        int seeks;   // seeks of the source so far
    };
    for (const Step& step : {Step{3000, 3000, 1}, Step{12000, 0, 2}, Step{3000, 3000, 3}, Step{-5, 0, 4},
                             Step{0, 0, 4}, Step{10000, 10000, 5}}) {
        player.setTime(step.asked);
        EXPECT_EQ(player.time(), step.reached) << "asked " << step.asked;
        EXPECT_EQ(soughtTo, step.reached) << "asked " << step.asked;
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
    // The user seeks back after the end was reported, before the player handles the report.
    SeekBeforeTheEnd seekBack(player, 500);

    player.play();
    ASSERT_TRUE(waitFor([&] { return endsWhenCompleted != -1; }, kPlaybackDeadlineMs));
    EXPECT_TRUE(seekBack.sought());
    EXPECT_EQ(endsWhenCompleted, 2) << "completed only after the second half second played";
    EXPECT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.time(), 0);
}

TEST(AudioPlayerSound, PlaySoundPlaysOnceAndLetsThePlayerGo)
{
    UnderflowWarnings underflows;
    Capture capture;
    SoundPlayerWatch watch;
    AudioPlayer::playSound(QString::fromStdString(soundFixture("sweep1s.wav")));
    // Its deletion is queued, and only an event loop runs it: run it here, so
    // the next test starts the sound system afresh instead of sharing this
    // player's device list.
    ASSERT_TRUE(waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watch.gone();
        },
        kPlaybackDeadlineMs))
        << (watch.ended() ? "the player outlived its sound" : "the sound never ended");
    capture.finishAfter(0.2);

    // Once: one onset at the start of the source, every part of it at most
    // once and in order, to its end. The tone lasts its 1 s once the samples
    // that the sound server dropped are counted; the gaps are not sound.
    const PlayedSound played(capture.path(), fixtureSamples("sweep1s.wav"));
    report(played, underflows);
    SCOPED_TRACE(played.describe());
    const std::vector<SourcePiece>& pieces = played.pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_LE(played.unplacedSeconds(), kMaxUnplaced) << "nothing but the source";
    const double dropped = expectPlaysOnce(pieces.begin(), pieces.end(), 0, 1.0);
    EXPECT_NEAR(played.soundSeconds() + dropped, 1.0, 0.005);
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
