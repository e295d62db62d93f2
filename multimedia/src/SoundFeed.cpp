// Multimedia::SoundFeed
#include "SoundFeed.h"

#include "orvane/log2.h"
#include "orvane/media/audio_buffer.h"
#include "orvane/media/media_source.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Multimedia {
namespace {

using namespace orvane::media;

// How far the decoding runs ahead of the play: it covers the feed's thread
// being held up (a lock of the slideshow's soundtrack, the processor) that long.
constexpr double kAheadSeconds = 0.5;
// Sound read from the source at once.
constexpr double kChunkMs = 20;
// How often a playing feed looks for room in the ring and for the end of the play.
constexpr auto kTopUpInterval = std::chrono::milliseconds(10);

} // namespace

struct SoundFeed::State {
    State(audio_source& audio, int sampleRate, int channels, std::size_t primeFrames, std::function<void()> ended)
        : audio(audio), channels(channels), primeFrames(primeFrames),
          output(audio_format::create(sampleRate, orv_sample_fmt_flt, channels, audio_channel_layout::stereo)),
          ring(std::size_t(sampleRate * kAheadSeconds) * channels), ended(std::move(ended))
    {
    }

    audio_source& audio;
    const int channels;
    const std::size_t primeFrames;
    const audio_format_ptr output;

    // Interleaved samples, whole frames only: the feed's thread pushes, the callback pops.
    boost::lockfree::spsc_queue<float> ring;
    // Set by the feed's thread after it pushed the source's last samples.
    std::atomic<bool> sourceDone{false};
    // Set by the callback when it took them; the feed's thread reports it.
    std::atomic<bool> drained{false};
    std::atomic<unsigned> starved{0};

    std::mutex mutex;   // the thread's side; never taken by the callback
    std::condition_variable wake;
    audio_convert_ptr converter;   // source format to output format; the thread's
    bool playing = false;
    bool stopping = false;
    bool reported = false;   // drained was reported since the last restart
    // The player's thread waits for the mutex: the decoding gives way.
    std::atomic<bool> wanted{false};
    std::function<void()> ended;
    std::thread thread;

    // Locks the mutex for the player's thread, which a decoding in progress
    // hands over at the end of its chunk.
    std::mutex& lockForPlayer()
    {
        wanted = true;
        mutex.lock();
        wanted = false;
        return mutex;
    }

    void newConverter()
    {
        converter =
            audio_convert_utils::create_resample_convert(output, audio_format::create(audio.get_audio_format()));
    }

    // Decodes while the ring has room for a chunk, or until it holds `upTo`
    // frames. With the mutex held; gives way to the player's thread between chunks.
    void fill(std::size_t upTo = SIZE_MAX)
    {
        const std::size_t chunkSamples = std::size_t(kChunkMs / 1000 * output->get_sample_rate()) * channels;
        while (!sourceDone && !wanted && ring.write_available() >= chunkSamples &&
               ring.read_available() / std::size_t(channels) < upTo) {
            if (converter->get_samples_count() == 0 && !decode())
                break;
            const int frames =
                std::min(converter->get_samples_count(), int(ring.write_available() / std::size_t(channels)));
            const audio_data_ptr block = converter->pop_front(frames);
            const auto* samples = reinterpret_cast<const float*>(block->get_raw_data());
            ring.push(samples, std::size_t(block->get_samples_count()) * channels);
        }
    }

    // One chunk of the source into the converter; false at its end, which it marks.
    bool decode()
    {
        try {
            const audio_data_timed_ptr block = audio.read_audio(kChunkMs);
            if (block && block->data && block->data->get_samples_count() > 0) {
                converter->push_back(block->data.get());
                return true;
            }
        } catch (...) {
            // The sound decoded so far still plays; the play ends after it.
            orvane::Log2::write_impl(orvane::severity::warning,
                                     "Cannot read audio stream : " + boost::current_exception_diagnostic_information());
        }
        sourceDone = true;
        return false;
    }
};

SoundFeed::SoundFeed(audio_source& audio, int sampleRate, int channels, std::size_t primeFrames,
                     std::function<void()> ended)
    : state_(std::make_unique<State>(audio, sampleRate, channels, primeFrames, std::move(ended)))
{
    state_->newConverter();
    state_->fill(primeFrames);
    state_->thread = std::thread([this] { run(); });
}

SoundFeed::~SoundFeed()
{
    {
        const std::lock_guard<std::mutex> lock(state_->lockForPlayer(), std::adopt_lock);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    state_->thread.join();
}

void SoundFeed::restart(const std::function<void()>& move)
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.lockForPlayer(), std::adopt_lock);
    s.ring.reset();
    s.sourceDone = false;
    s.drained = false;
    s.reported = false;
    try {
        move();
        s.newConverter();
        s.fill(s.primeFrames);
    } catch (...) {
        s.sourceDone = true;   // nothing to read until the next restart
        lock.unlock();
        s.wake.notify_one();
        throw;
    }
    lock.unlock();
    s.wake.notify_one();
}

void SoundFeed::setPlaying(bool playing)
{
    {
        const std::lock_guard<std::mutex> lock(state_->lockForPlayer(), std::adopt_lock);
        state_->playing = playing;
    }
    state_->wake.notify_one();
}

SoundFeed::Taken SoundFeed::take(float* output, std::size_t frames, float gain)
{
    State& s = *state_;
    const std::size_t wanted = frames * std::size_t(s.channels);
    // Read first: every sample pushed before the end was marked is then in view.
    const bool sourceDone = s.sourceDone.load(std::memory_order_acquire);
    const std::size_t got = s.ring.pop(output, wanted);
    for (std::size_t i = 0; i < got; ++i)
        output[i] = std::clamp(output[i] * gain, -1.0f, 1.0f);
    std::fill(output + got, output + wanted, 0.0f);

    Taken taken{got / std::size_t(s.channels), false};
    if (got < wanted) {
        if (sourceDone) {
            taken.ended = true;
            s.drained.store(true, std::memory_order_release);
        } else {
            s.starved.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return taken;
}

unsigned SoundFeed::takeStarved()
{
    return state_->starved.exchange(0);
}

void SoundFeed::run()
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopping) {
        s.fill();   // leaves early when the player's thread wants the mutex, which it gets while this waits
        if (!s.reported && s.drained.load(std::memory_order_acquire)) {
            s.reported = true;
            s.ended();
        }
        if (s.playing && !s.reported)
            s.wake.wait_for(lock, kTopUpInterval);
        else
            s.wake.wait(lock);
    }
}

} // namespace Multimedia
