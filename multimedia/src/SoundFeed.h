#pragma once
// Multimedia::SoundFeed: decoded sound for an output stream's callback. A
// thread of its own reads the source's audio ahead of the play, converts it
// to the output format (interleaved float) and keeps a lock-free ring
// filled; the callback only copies out of the ring (take), so it never waits
// for a decode, a lock held by another thread, or an allocation.
//
//     SoundFeed feed(*source->audio(), 44100, 2, primeFrames, [] { /* last sound taken */ });
//     feed.setPlaying(true);                 // the stream runs: keep the ring full
//     feed.take(buffer, frames, gain);       // in the callback
//     feed.restart([&] { source->seek(t); }); // no callback running
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace orvane::media {
class audio_source;
} // namespace orvane::media

namespace Multimedia {

class SoundFeed {
public:
    // What one take() handed over.
    struct Taken {
        std::size_t frames = 0;   // of sound; the rest of the buffer is silence
        bool ended = false;       // the source's last sound has now been taken
    };

    // Decodes `audio` from where it stands, for output at `sampleRate` with
    // `channels`; the first `primeFrames` (what the device takes when it
    // starts) on the calling thread, so the first callbacks find sound.
    // `ended` runs on the feed's thread once a take() has handed over the
    // source's last sound. Throws when the audio can't be converted to that
    // format.
    SoundFeed(orvane::media::audio_source& audio, int sampleRate, int channels, std::size_t primeFrames,
              std::function<void()> ended);
    // Joins the thread.
    ~SoundFeed();
    SoundFeed(const SoundFeed&) = delete;
    SoundFeed& operator=(const SoundFeed&) = delete;

    // Only while no take() runs: drops what was decoded, runs `move` (a seek
    // of the source) while nothing reads the audio, and decodes again from
    // its new position, the first frames on the calling thread as at the
    // start. Throws what `move` or a new converter throws.
    void restart(const std::function<void()>& move);
    // While playing, the thread tops the ring up as the callback empties it;
    // paused, it fills the ring once and sleeps.
    void setPlaying(bool playing);

    // The callback's side: copies up to `frames` frames, each sample times
    // `gain` and kept within -1..1, to `output`, and fills the rest with
    // silence. Never blocks, locks or allocates.
    Taken take(float* output, std::size_t frames, float gain);

    // Times since the last call that take() found too little sound before
    // the source's end (the decoding fell behind the play).
    unsigned takeStarved();

private:
    struct State;
    void run();

    std::unique_ptr<State> state_;
};

} // namespace Multimedia
