#pragma once
// Multimedia::AudioPlayer: plays the audio stream of an SDK media source on
// the default output device through PortAudio (in the sound library, loaded
// with the first source that has sound), and is the clock of the
// preview: time() (milliseconds) follows the output stream's own clock, less
// its output latency: the sound heard, not the sound handed over.
//
//     player.resetSource(source);   // PauseState when it has sound and a device
//     player.play();                // timeChanged every 25 ms, completed() at the end
//
// The end of the source reaches the player when its last sound is handed to
// the device. The device then still plays what it holds: the clock runs on by
// itself to the source's end, where the play ends (pause, back to the start,
// completed()).
//
// Output: 44100 Hz, interleaved 32-bit float, stereo. A thread of the
// player's decodes the source's sound ahead into a ring that the stream
// callback, on PortAudio's thread, only copies from (SoundFeed); every other
// call belongs to the player's thread. When the output ran dry while playing
// (the callback missed its deadline, or the decoding fell behind), the end
// of that play logs a warning with the count of such underflows.
#include "Multimedia/AudioOutput.h"
#include "Multimedia/Player.h"

#include <boost/shared_ptr.hpp>

#include <portaudio.h>

#include <QElapsedTimer>

#include <atomic>
#include <memory>

namespace orvane::media {
class av_source;
} // namespace orvane::media

namespace Multimedia {

class AudioSystem;
class SoundFeed;

class AudioPlayer : public Player {
    Q_OBJECT
    Q_PROPERTY(qlonglong minTime READ minTime CONSTANT)
    Q_PROPERTY(qlonglong maxTime READ maxTime NOTIFY maxTimeChanged)
    Q_PROPERTY(qlonglong time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(int minVolume READ minVolume CONSTANT)
    Q_PROPERTY(int maxVolume READ maxVolume CONSTANT)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
public:
    AudioPlayer();
    ~AudioPlayer() override;

    qlonglong minTime() const { return 0; }
    // The source audio's duration (ms); 0 in StopState.
    qlonglong maxTime() const;
    // The playing position (ms); 0 in StopState.
    qlonglong time() const;
    // Seeks (the source's video follows); a time outside 0..maxTime seeks to 0.
    void setTime(qlonglong time);

    int minVolume() const { return 0; }
    int maxVolume() const { return 100; }
    // 0 while muted, else the stored volume (0..100 by convention).
    int volume() const;
    // Also unmutes.
    void setVolume(int volume);
    bool muted() const { return muted_; }
    void setMuted(bool muted);

    // Sets or clears the source; kept only when it has an audio stream. With
    // an output device the player is then paused at the source's position,
    // otherwise stopped.
    virtual void resetSource(boost::shared_ptr<orvane::media::av_source> source);

    // Plays a sound file once and forgets it; no sound when it can't.
    static void playSound(const QString& filePath);

public slots:
    void play() override;
    void pause() override;
    void replay() { setTime(0); }

signals:
    void maxTimeChanged(qlonglong value);
    // isDeep: the position jumped (seek, new source); false for the periodic update.
    void timeChanged(qlonglong value, bool isDeep = false);
    void volumeChanged(int value);
    void mutedChanged(bool value);
    void completed();

protected:
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;
    // The source was played to its end (the clock reached it); next the
    // player pauses and goes back to the start. For a subclass that
    // shows what belongs to the source's end.
    virtual void sourceEnded() {}

    // The stream on the default output device, its callback readAudio, not
    // started yet; empty when there is no device. Throws when it can't be opened.
    virtual std::unique_ptr<AudioOutput> openOutput();
    // The stream callback, on the stream's thread.
    int readAudio(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
                  PaStreamCallbackFlags flags);

private:
    // readAudio as PortAudio calls it: `player` is the AudioPlayer.
    static int streamCallback(const void* input, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* player);
    // Starts PortAudio on first use; false when it failed (logged once).
    bool startAudioSystem();
    // Logs why when it fails and leaves stream_ empty.
    void openStream();
    void stopStream();
    void closeStream();
    // The feed of the source's sound from its current position. Only while no callback runs.
    void startFeed();
    // Seconds the stream has played since it started; -1 before its first callback.
    double playedSeconds() const;
    float gain() const;
    void teardown();
    void postEndOfSource();
    // The end of a play that reached the source's end: pause, back to 0, completed().
    void finishPlay();
    void stopTimeTimer();
    // Logs the underflows of the play that just ended, if any.
    void reportUnderflows();

    int volume_ = 100;
    bool muted_ = false;
    boost::shared_ptr<orvane::media::av_source> source_;
    std::unique_ptr<AudioSystem> audioSystem_;   // null until started, or when it failed to start
    bool audioSystemTried_ = false;
    // Declared after audioSystem_: the stream closes while PortAudio still runs.
    std::unique_ptr<AudioOutput> stream_;
    // Reads source_'s sound; goes before source_ and while no callback runs.
    std::unique_ptr<SoundFeed> feed_;
    // Written by the callback (lastTime_ last), reset while no callback runs;
    // a lastTime_ other than -1 is read before the others.
    std::atomic<double> startTime_{-1};   // stream time (s) of the first callback since the start; -1 = none
    std::atomic<double> lastTime_{-1};    // stream time (s) of the latest callback; -1 = none
    std::atomic<double> lastLength_{0};   // seconds of sound the latest callback asked for
    std::atomic<quint64> handedFrames_{0};   // of the source's sound, since the start
    // Seconds between a callback and its sound being heard, as the open stream reports it.
    double outputLatency_ = 0;
    qint64 basePosition_ = 0;
    // The source's end was handed over and the device still plays what it
    // holds: time() is playOutFrom_ plus the time since then.
    bool playingOut_ = false;
    qlonglong playOutFrom_ = 0;
    QElapsedTimer playOutClock_;
    int timer_ = -1;
    // The volume as a factor; the callback applies it to what it copies.
    std::atomic<float> gain_{1.0f};
    // Bumped by every seek and source change; an end-of-source event that
    // carries an older number is ignored.
    std::atomic<quint64> generation_{0};
    // Callbacks told that the output ran dry before them, since the play began.
    std::atomic<unsigned> underflows_{0};
};

} // namespace Multimedia
