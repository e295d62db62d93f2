// AudioPlayer through a fake output stream that calls its callback: what the
// callbacks hand over (no sound server between), and the count of output
// underflows that PortAudio reports with a flag: a play that ran dry ends
// with one warning that counts its underflows; a play that did not, with none.
#include "Multimedia/AudioPlayer.h"

#include "support/fake_source.h"
#include "support/qt/sound_peer.h"
#include "support/qt/qt_wait.h"
#include "support/log_capture.h"

#include "orvane/media/av_video_file.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

using Multimedia::AudioOutput;
using Multimedia::AudioPlayer;
using Multimedia::Player;
using namespace framory::test;

namespace {

using Callback =
    std::function<int(void* output, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags)>;
constexpr unsigned long kFrames = 512;

// How the fake device takes the sound.
enum class Device {
    // One buffer each time the last one has played, as a sound card asks;
    // the stream ends with the last callback.
    RealTime,
    // Ten buffers in the time of one, every callback at the same time on its
    // clock: a device that takes the sound into a large buffer of its own.
    TakesItAll,
};

// Calls the callback on a thread of its own, one buffer of `frames` after the
// other, until it completes or the stream is stopped. The device holds
// `primed` buffers before it plays them, silence at each start (as PortAudio
// fills a stream's buffer when it starts it): the sound of a callback is
// heard that much later (outputLatency). The callbacks of the n-th start that are listed in underflows[n]
// (counted from 0 since that start) carry the flag. Counts the callbacks that
// waited: those during which their thread gave the processor up (a lock held
// elsewhere, a sleep, I/O).
class FakeOutput : public AudioOutput {
public:
    FakeOutput(Callback callback, std::vector<std::set<int>> underflows, Device device, unsigned long frames,
               int primed)
        : callback_(std::move(callback)), underflows_(std::move(underflows)), device_(device), frames_(frames),
          primed_(primed)
    {
    }
    ~FakeOutput() override { halt(); }

    void start() override
    {
        const std::set<int> underflowing = starts_ < underflows_.size() ? underflows_[starts_] : std::set<int>{};
        ++starts_;
        halt_ = false;
        stopped_ = false;
        started_ = kNotYet;
        thread_ = std::thread([this, underflowing] { run(underflowing); });
    }
    void stop() override { halt(); }
    void abort() override { halt(); }
    void close() override { halt(); }
    bool isStopped() const override { return stopped_; }
    double outputLatency() const override { return double(frames_) * primed_ / 44100; }
    double time() const override
    {
        return device_ == Device::RealTime ? std::chrono::duration<double>(Clock::now() - epoch_).count() : 0;
    }

    int waits() const { return waits_; }
    // Milliseconds of sound heard since the latest start (in real time; the
    // device plays on while a late callback is awaited).
    double heardMs() const
    {
        const Clock::time_point started = started_;
        if (started == kNotYet)
            return 0;
        const std::chrono::duration<double, std::milli> since = Clock::now() - started;
        return std::max(since.count() - outputLatency() * 1000, 0.0);
    }

private:
    void run(const std::set<int>& underflowing)
    {
        std::vector<float> buffer(frames_ * 2);
        const double pace = device_ == Device::RealTime ? 1 : 10;
        const std::chrono::duration<double> bufferTime(double(frames_) / 44100 / pace);
        // The device plays from when its thread runs.
        const Clock::time_point started = Clock::now();
        started_ = started;
        PaStreamCallbackTimeInfo time{};
        for (int call = 0; !halt_; ++call) {
            std::this_thread::sleep_until(started + call * bufferTime);
            time.currentTime = this->time();
            const PaStreamCallbackFlags flags = underflowing.count(call) ? paOutputUnderflow : 0;
            rusage before{}, after{};
            getrusage(RUSAGE_THREAD, &before);
            const int result = callback_(buffer.data(), frames_, &time, flags);
            getrusage(RUSAGE_THREAD, &after);
            if (after.ru_nvcsw != before.ru_nvcsw)
                ++waits_;
            if (result != paContinue)
                return;
        }
    }
    void halt()
    {
        halt_ = true;
        if (thread_.joinable())
            thread_.join();
        stopped_ = true;
    }

    Callback callback_;
    std::vector<std::set<int>> underflows_;
    Device device_;
    unsigned long frames_;
    int primed_;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point epoch_ = Clock::now();
    static constexpr Clock::time_point kNotYet = Clock::time_point::max();
    std::atomic<Clock::time_point> started_{kNotYet};
    std::size_t starts_ = 0;
    std::atomic<int> waits_{0};
    std::atomic<bool> halt_{false};
    std::atomic<bool> stopped_{true};
    std::thread thread_;
};

// Keeps the left channel of every buffer its callbacks fill.
class FakeOutputPlayer : public AudioPlayer {
public:
    explicit FakeOutputPlayer(std::vector<std::set<int>> underflows = {}, Device device = Device::RealTime,
                              unsigned long frames = kFrames, int primed = 0)
        : underflows_(std::move(underflows)), device_(device), frames_(frames), primed_(primed)
    {
        handedOver_.reserve(10 * 44100);
    }
    ~FakeOutputPlayer() override { resetSource({}); }   // the stream calls into this object

    // Only while the stream stands still.
    const std::vector<float>& handedOver() const { return handedOver_; }
    // Callbacks of the latest stream that waited.
    int waits() const { return output_ ? output_->waits() : 0; }
    double heardMs() const { return output_->heardMs(); }

protected:
    std::unique_ptr<AudioOutput> openOutput() override
    {
        auto output = std::make_unique<FakeOutput>(
            [this](void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags flags) {
                const int result = readAudio(nullptr, output, frames, time, flags);
                const auto* samples = static_cast<const float*>(output);
                for (unsigned long i = 0; i < frames; ++i)
                    handedOver_.push_back(samples[2 * i]);
                return result;
            },
            underflows_, device_, frames_, primed_);
        output_ = output.get();
        return output;
    }

private:
    std::vector<std::set<int>> underflows_;
    Device device_;
    unsigned long frames_;
    int primed_;
    std::vector<float> handedOver_;
    FakeOutput* output_ = nullptr;   // owned by the player
};

} // namespace

namespace {

// What the callbacks handed over without the silence of callbacks that came
// while the decoding was behind (a processor taken by other work; the player
// warns of each): runs of 32 or more samples of exact silence.
std::vector<float> withoutGaps(const std::vector<float>& handed)
{
    std::vector<float> sound;
    std::size_t quiet = 0;
    for (const float sample : handed) {
        sound.push_back(sample);
        quiet = sample == 0 ? quiet + 1 : 0;
        if (quiet == 32)
            sound.resize(sound.size() - 32);
        else if (quiet > 32)
            sound.pop_back();
    }
    return sound;
}

} // namespace

TEST(AudioPlayerOutput, TheCallbacksHandOverEverySampleOnceThenSilence)
{
    // What a capture misses at the ends or at gaps is the sound server's doing.
    FakeOutputPlayer player;
    player.resetSource(orvane::media::av_source_creator::create(soundFixture("sweep1s.wav").c_str()));
    ASSERT_EQ(player.state(), Player::PauseState);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }));

    const std::vector<float> source = fixtureSamples("sweep1s.wav");
    const std::vector<float>& handed = player.handedOver();
    EXPECT_EQ(handed.size() % kFrames, 0u) << "whole buffers";
    EXPECT_TRUE(std::all_of(handed.end() - 32, handed.end(), [](float s) { return s == 0; })) << "silence at the end";
    EXPECT_TRUE(withoutGaps(handed) == source) << "every sample once, in order";
}

// The callback only copies sound decoded ahead of it: with a device that
// asks for 64 frames every 1.5 ms and a source whose every read waits 5 ms (a
// decoder reading its file, the slideshow's soundtrack lock held by the
// composing thread), no callback waits, and the sound still comes whole.
TEST(AudioPlayerOutput, TheCallbackNeverWaitsForTheSource)
{
    FakeOutputPlayer player({}, Device::RealTime, 64);
    auto source = boost::make_shared<FakeSource>(0, 1000);
    source->fakeAudio()->slowReads(std::chrono::milliseconds(5));
    player.resetSource(source);
    ASSERT_EQ(player.state(), Player::PauseState);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    player.play();
    ASSERT_TRUE(waitFor([&] { return completed.count() > 0; }, kPlaybackDeadlineMs));

    EXPECT_EQ(player.waits(), 0);
    // The tone's second: a sine starting at 0 in every block has single zero samples only.
    const std::vector<float> sound = withoutGaps(player.handedOver());
    EXPECT_NEAR(double(sound.size()), 44100, 2);
}

// A device holds sound before it plays it (here 4 buffers), and a pause
// plays out what it holds: the clock stands where the sound stopped,
// and the next play goes on from there in step. After five plays and pauses
// the clock is where the sound is.
TEST(AudioPlayerOutput, APauseStandsWhereTheSoundStopped)
{
    FakeOutputPlayer player({}, Device::RealTime, kFrames, 4);
    player.resetSource(boost::make_shared<FakeSource>(0, 10000));
    ASSERT_EQ(player.state(), Player::PauseState);
    for (int play = 1; play <= 5; ++play) {
        const qlonglong from = player.time();
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.time() >= from + 200; })) << "play " << play;
        player.pause();
        const double sound = player.handedOver().size() * 1000.0 / 44100;
        EXPECT_NEAR(double(player.time()), sound, 3) << "play " << play;
    }
}

// Callbacks of 100 ms: between them the clock runs on with the stream's own,
// so the picture never waits a whole buffer for its frame.
TEST(AudioPlayerOutput, BetweenCallbacksTheClockRunsOn)
{
    constexpr unsigned long kLong = 4410;
    FakeOutputPlayer player({}, Device::RealTime, kLong);
    player.resetSource(boost::make_shared<FakeSource>(0, 1000));
    ASSERT_EQ(player.state(), Player::PauseState);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    std::set<qlonglong> seen;
    player.play();
    ASSERT_TRUE(waitFor([&] {
        if (const qlonglong time = player.time(); player.state() == Player::PlayState && time < 900)
            seen.insert(time);
        return completed.count() > 0;
    }));
    EXPECT_GT(seen.size(), 900 / 100 * 3) << "a few readings of the clock between two callbacks";
}

// A device holding 8 buffers (93 ms) plays a callback's sound that much
// after the callback: the clock is the sound heard, never ahead of it (the
// picture would run ahead of the sound by the output latency) and, while the
// callbacks come in time, with it.
TEST(AudioPlayerOutput, TheClockIsTheSoundHeard)
{
    FakeOutputPlayer player({}, Device::RealTime, kFrames, 8);
    player.resetSource(boost::make_shared<FakeSource>(0, 10000));
    ASSERT_EQ(player.state(), Player::PauseState);
    player.play();
    std::vector<double> behind;   // ms the clock was behind the sound heard
    double ahead = 0;             // the most it was ahead
    ASSERT_TRUE(waitFor([&] {
        const double heardBefore = player.heardMs();
        const auto time = double(player.time());
        const double heardAfter = player.heardMs();
        ahead = std::max(ahead, time - heardAfter);
        behind.push_back(heardBefore - time);
        return heardBefore >= 1000;
    }));
    player.pause();
    EXPECT_LE(ahead, 2) << "never ahead (whole milliseconds)";
    std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
    EXPECT_LE(behind[behind.size() / 2], 10) << "the median reading";
}

// The end of the source reaches the player as the callback hands over its
// last sound, which the device then still plays: here the whole second, taken
// at once, with the clock at 0. The play goes on, its clock running to the
// source's end by itself, and ends there: paused at the start, completed().
// A seek meanwhile starts a new play from the new position.
TEST(AudioPlayerOutput, AfterTheLastSoundIsHandedOverThePlayGoesOnToTheSourcesEnd)
{
    FakeOutputPlayer player({}, Device::TakesItAll);
    auto source = boost::make_shared<FakeSource>(0, 1000);
    player.resetSource(source);
    ASSERT_EQ(player.state(), Player::PauseState);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    // The clock while the play goes on: never back, never past the end.
    std::vector<qlonglong> clock;
    const auto playsOnTo = [&](qlonglong time) {
        return waitFor([&] {
            clock.push_back(player.time());
            return player.state() == Player::PlayState && clock.back() >= time;
        });
    };

    QElapsedTimer sincePlay;
    sincePlay.start();
    player.play();
    ASSERT_TRUE(source->fakeAudio()->waitForEnds(1, kPlaybackDeadlineMs));
    EXPECT_TRUE(playsOnTo(500)) << clock.back();
    ASSERT_TRUE(waitFor([&] { return completed.count() == 1; }));
    EXPECT_GE(sincePlay.elapsed(), 1000) << "the clock ran the whole second";
    EXPECT_TRUE(std::is_sorted(clock.begin(), clock.end()));
    EXPECT_LE(clock.back(), 1000);
    EXPECT_EQ(player.state(), Player::PauseState);
    EXPECT_EQ(player.time(), 0);

    player.play();
    ASSERT_TRUE(source->fakeAudio()->waitForEnds(2, kPlaybackDeadlineMs));
    ASSERT_TRUE(playsOnTo(100));
    player.setTime(500);
    EXPECT_EQ(player.time(), 500) << "from the new position";
    sincePlay.start();
    ASSERT_TRUE(source->fakeAudio()->waitForEnds(3, kPlaybackDeadlineMs));
    ASSERT_TRUE(waitFor([&] { return completed.count() == 2; }));
    EXPECT_GE(sincePlay.elapsed(), 500) << "the second half second after the seek";
    EXPECT_EQ(player.time(), 0);
}

TEST(AudioPlayerUnderflow, EachPlayThatRanDryLogsOneWarningWithItsCount)
{
    // Three plays of a 1 s source (some 87 callbacks each): underflows in the
    // first and the last, a clean one between them.
    AppLogCapture log;
    {
        FakeOutputPlayer player({{2}, {}, {5, 6, 40}});
        player.resetSource(boost::make_shared<FakeSource>(0, 1000));
        ASSERT_EQ(player.state(), Player::PauseState);
        QSignalSpy completed(&player, &AudioPlayer::completed);
        for (int play = 1; play <= 3; ++play) {
            player.play();
            ASSERT_EQ(player.state(), Player::PlayState);
            ASSERT_TRUE(waitFor([&] { return completed.count() == play; })) << "play " << play;
        }
    }
    const std::vector<std::string> records = log.records();
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& record : records)
        EXPECT_NE(record.find("[warning]"), std::string::npos) << record;
    EXPECT_NE(records[0].find("ran dry 1 time while playing"), std::string::npos) << records[0];
    EXPECT_NE(records[1].find("ran dry 3 times while playing"), std::string::npos) << records[1];
}

TEST(AudioPlayerUnderflow, APlayEndedByTheSourceChangeStillReportsItsUnderflows)
{
    // A 10 min source: the play is still running when the source is replaced.
    AppLogCapture log;
    {
        FakeOutputPlayer player({{0, 1}});
        auto source = boost::make_shared<FakeSource>(0, 600000);
        player.resetSource(source);
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.time() > 100; }));
        player.resetSource({});
        EXPECT_EQ(player.state(), Player::StopState);
    }
    const std::vector<std::string> records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("ran dry 2 times while playing"), std::string::npos) << records[0];
}

