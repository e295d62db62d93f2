// Multimedia::AudioPlayer
#include "Multimedia/AudioPlayer.h"

#include "SoundFeed.h"
#include "SoundLibrary.h"

#include "orvane/log2.h"
#include "orvane/media/av_video_file.h"
#include "orvane/media/media_source.h"
#include "orvane/on_demand_library.h"

#include <boost/exception/diagnostic_information.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace Multimedia {
namespace {

using namespace orvane::media;

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// The output latency asked of the device. Measured beside the photos'
// decoding and composing on two busy processors, 30 s of sound into the
// sound server had thousands of gaps at PortAudio's lowest (under 1 ms),
// tens at 20 and 30 ms, at 50 ms as many as ffplay's but more beside a busy
// process, and at 100 ms a few at most, fewer than ffplay's in every case.
// The clock takes the stream's latency off, so the picture keeps with the sound.
constexpr double kOutputLatency = 0.1;
constexpr int kTimeInterval = 25;   // ms between periodic time reports
constexpr QEvent::Type kEndOfSourceEvent = QEvent::Type(1010);

// Posted by the callback when the source has been played to its end.
class EndOfSourceEvent : public QEvent {
public:
    explicit EndOfSourceEvent(quint64 generation) : QEvent(kEndOfSourceEvent), generation(generation) {}
    const quint64 generation;
};

void logWarning(const std::string& text)
{
    orvane::Log2::write_impl(orvane::severity::warning, text);
}

// "Cannot <what> audio stream. Portaudio exception : …" for the exception in flight.
void logStreamFailure(const std::string& what)
{
    try {
        throw;
    } catch (const PortAudioError& e) {
        logWarning("Cannot " + what + " audio stream. Portaudio exception : " + e.what());
    } catch (const orvane::on_demand_library_error& e) {
        logWarning("Cannot " + what + " audio stream. " + e.what());
    } catch (...) {
        logWarning("Cannot " + what + " audio stream. Unknown exception : " +
                   boost::current_exception_diagnostic_information());
    }
}

} // namespace

// PortAudio starts with the first source, not here: probing the sound
// devices takes tens of milliseconds that the application's start would wait for.
AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer()
{
    // No signals from here on: a subclass listening to them is already gone.
    teardown();
}

qlonglong AudioPlayer::maxTime() const
{
    if (state() == StopState || !source_)
        return 0;
    return qlonglong(source_->audio()->get_duration());
}

qlonglong AudioPlayer::time() const
{
    if (state() == StopState || !source_)
        return 0;
    if (playingOut_)
        return std::min<qlonglong>(playOutFrom_ + playOutClock_.elapsed(), maxTime());
    const double played = playedSeconds();
    const double position = played != -1 ? basePosition_ + played * 1000 : double(basePosition_);
    return std::min<qlonglong>(qlonglong(position), maxTime());
}

void AudioPlayer::setTime(qlonglong time)
{
    if (state() == StopState || time == this->time())
        return;
    if (time < 0 || time > maxTime())
        time = 0;
    playingOut_ = false;
    try {
        // Abort also a stream that completed on its own: it must stand
        // stopped before it can start again.
        if (stream_ && !stream_->isStopped())
            stream_->abort();
        startTime_ = lastTime_ = -1;
        handedFrames_ = 0;
        // Nothing decoded before the seek is played.
        feed_->restart([&] {
            ++generation_;
            source_->seek(double(time));
            basePosition_ = qint64(source_->audio()->get_current_pos());
        });
    } catch (...) {
        logWarning("Cannot seek audio stream : " + boost::current_exception_diagnostic_information());
        teardown();
        setState(StopState);
        emit maxTimeChanged(maxTime());
        emit timeChanged(this->time(), true);
        return;
    }
    if (state() == PlayState) {
        try {
            stream_->start();
        } catch (...) {
            logStreamFailure("start");
            stopTimeTimer();
            setState(StopState);
        }
    }
    emit timeChanged(this->time(), true);
}

int AudioPlayer::volume() const
{
    return muted_ ? 0 : volume_;
}

void AudioPlayer::setVolume(int volume)
{
    if (volume == volume_)
        return;
    volume_ = volume;
    if (muted_) {
        setMuted(false);   // announces the new volume too
        return;
    }
    gain_ = gain();
    emit volumeChanged(this->volume());
}

void AudioPlayer::setMuted(bool muted)
{
    if (muted == muted_)
        return;
    muted_ = muted;
    gain_ = gain();
    emit volumeChanged(volume());
    emit mutedChanged(muted_);
}

void AudioPlayer::resetSource(boost::shared_ptr<orvane::media::av_source> source)
{
    teardown();
    if (source && source->audio())
        source_ = std::move(source);

    if (source_)
        openStream();
    if (stream_) {
        // No callback runs before the stream starts: the feed can follow the stream.
        try {
            basePosition_ = qint64(source_->audio()->get_current_pos());
            startFeed();
        } catch (...) {
            logStreamFailure("create");
            closeStream();
        }
    }
    setState(stream_ ? PauseState : StopState);
    emit maxTimeChanged(maxTime());
    emit timeChanged(time(), true);
}

void AudioPlayer::play()
{
    if (state() != PauseState)
        return;
    underflows_ = 0;
    handedFrames_ = 0;
    feed_->takeStarved();
    try {
        stream_->start();
    } catch (...) {
        logStreamFailure("start");
        setState(StopState);
        return;
    }
    feed_->setPlaying(true);
    timer_ = startTimer(kTimeInterval, Qt::CoarseTimer);
    setState(PlayState);
}

void AudioPlayer::pause()
{
    if (state() != PlayState)
        return;
    const qlonglong playedOutTo = playingOut_ ? time() : -1;
    playingOut_ = false;
    stopStream();   // the device plays out what it holds
    feed_->setPlaying(false);
    reportUnderflows();
    // The sound stopped after the last that was handed over, and the next
    // play goes on from there: the clock too, so that it stays in step.
    basePosition_ = playedOutTo != -1 ? playedOutTo
                                      : basePosition_ + std::llround(double(handedFrames_) * 1000 / kSampleRate);
    startTime_ = lastTime_ = -1;
    stopTimeTimer();
    setState(PauseState);
}

void AudioPlayer::playSound(const QString& filePath)
{
    try {
        auto player = std::make_unique<AudioPlayer>();
        player->resetSource(av_source_creator::create(filePath.toUtf8().constData()));
        player->play();
        if (player->state() != PlayState)
            return;   // no device, no sound, or a stream that would not start
        AudioPlayer* playing = player.release();
        connect(playing, &AudioPlayer::completed, playing, &QObject::deleteLater);
    } catch (...) {
        // Fire and forget: a sound that can't be played is no error.
    }
}

void AudioPlayer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_) {
        if (const qlonglong now = time(); playingOut_ && now >= maxTime())
            finishPlay();
        else
            emit timeChanged(now, false);
    }
    Player::timerEvent(event);
}

void AudioPlayer::customEvent(QEvent* event)
{
    auto* end = dynamic_cast<EndOfSourceEvent*>(event);
    if (!end) {
        Player::customEvent(event);
        return;
    }
    if (end->generation != generation_)
        return;   // posted before a seek or a source change
    if (const qlonglong now = time(); state() == PlayState && now < maxTime()) {
        // The clock stands at the last callback while the device plays the
        // sound it holds: it runs on by itself to the source's end, and the
        // time timer ends the play there. Pausing now would also wait for
        // the device on this thread.
        playOutFrom_ = now;
        playOutClock_.start();
        playingOut_ = true;
        return;
    }
    finishPlay();
}

void AudioPlayer::finishPlay()
{
    sourceEnded();
    pause();
    setTime(0);
    emit completed();
}

int AudioPlayer::readAudio(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
                           PaStreamCallbackFlags flags)
{
    // Copies only: no lock, no allocation, no log line, nothing that waits.
    if (flags & paOutputUnderflow)
        underflows_.fetch_add(1, std::memory_order_relaxed);
    if (!feed_)
        return paAbort;
    const SoundFeed::Taken taken =
        feed_->take(static_cast<float*>(output), frameCount, gain_.load(std::memory_order_relaxed));
    handedFrames_.fetch_add(taken.frames, std::memory_order_relaxed);
    if (lastTime_.load(std::memory_order_relaxed) == -1)
        startTime_.store(timeInfo->currentTime, std::memory_order_relaxed);
    lastLength_.store(double(frameCount) / kSampleRate, std::memory_order_relaxed);
    lastTime_.store(timeInfo->currentTime, std::memory_order_release);
    return taken.ended ? paComplete : paContinue;
}

bool AudioPlayer::startAudioSystem()
{
    if (audioSystemTried_)
        return audioSystem_ != nullptr;
    audioSystemTried_ = true;
    try {
        audioSystem_ = theSoundLibrary().startAudioSystem();
    } catch (...) {
        // Without PortAudio (or its library) the player behaves as without an output device.
        logStreamFailure("initialize");
    }
    return audioSystem_ != nullptr;
}

std::unique_ptr<AudioOutput> AudioPlayer::openOutput()
{
    if (!startAudioSystem())
        return nullptr;
    return audioSystem_->openDefaultOutput(kChannels, kSampleRate, kOutputLatency, &AudioPlayer::streamCallback, this);
}

int AudioPlayer::streamCallback(const void* input, void* output, unsigned long frameCount,
                                const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* player)
{
    return static_cast<AudioPlayer*>(player)->readAudio(input, output, frameCount, timeInfo, flags);
}

void AudioPlayer::openStream()
{
    closeStream();
    try {
        stream_ = openOutput();
    } catch (...) {
        logStreamFailure("create");
    }
}

void AudioPlayer::stopStream()
{
    try {
        // Waits for the callback to return and the queued audio to play out.
        if (!stream_->isStopped())
            stream_->stop();
    } catch (...) {
        logStreamFailure("stop");
    }
}

void AudioPlayer::closeStream()
{
    if (!stream_)
        return;
    stopStream();
    try {
        stream_->close();
    } catch (...) {
        logStreamFailure("close");
        // Its destructor would close again and throw: leave it to PortAudio's shutdown.
        (void)stream_.release();
        return;
    }
    stream_.reset();
}

void AudioPlayer::startFeed()
{
    feed_.reset();
    outputLatency_ = stream_->outputLatency();
    // What the device takes when it starts, and a tenth of a second for the
    // feed's thread to get going, is decoded at once: the first callbacks find sound.
    const auto primeFrames = std::size_t((outputLatency_ + 0.1) * kSampleRate);
    feed_ = std::make_unique<SoundFeed>(*source_->audio(), kSampleRate, kChannels, primeFrames,
                                        [this] { postEndOfSource(); });
}

double AudioPlayer::playedSeconds() const
{
    const double last = lastTime_.load(std::memory_order_acquire);
    if (last == -1 || !stream_)
        return -1;
    // The device plays a callback's sound after what it holds already (the
    // silence it started with, then the sound of earlier callbacks): the
    // sound heard is the stream's time since the first callback less the
    // stream's output latency. Between callbacks it plays on: the stream's
    // clock now, though never past the sound the latest callback handed over.
    const double now = std::clamp(stream_->time(), last, last + lastLength_.load(std::memory_order_relaxed));
    return std::max(now - startTime_.load(std::memory_order_relaxed) - outputLatency_, 0.0);
}

float AudioPlayer::gain() const
{
    return float(volume() / 100.0);
}

void AudioPlayer::teardown()
{
    // A failed start leaves the player stopped with its stream open, so
    // whatever is held goes, whatever the state.
    closeStream();
    reportUnderflows();
    feed_.reset();
    startTime_ = lastTime_ = -1;
    handedFrames_ = 0;
    ++generation_;
    playingOut_ = false;
    basePosition_ = 0;
    source_.reset();
    stopTimeTimer();
}

void AudioPlayer::postEndOfSource()
{
    // On the feed's thread; the generation tells a report made before a seek.
    QCoreApplication::postEvent(this, new EndOfSourceEvent(generation_));
}

void AudioPlayer::reportUnderflows()
{
    // Each one is a gap in the sound: the callback came too late to fill the device's buffer.
    if (const unsigned count = underflows_.exchange(0); count > 0)
        logWarning("Audio output underflow : the stream ran dry " + std::to_string(count) +
                   (count == 1 ? " time" : " times") + " while playing");
    // The decoding fell behind the play: the callback handed silence over.
    if (const unsigned count = feed_ ? feed_->takeStarved() : 0; count > 0)
        logWarning("Audio decoding underflow : the decoded sound ran out " + std::to_string(count) +
                   (count == 1 ? " time" : " times") + " while playing");
}

void AudioPlayer::stopTimeTimer()
{
    if (timer_ == -1)
        return;
    killTimer(timer_);
    timer_ = -1;
}

} // namespace Multimedia
