#pragma once
// Multimedia::AudioOutput: the output stream an AudioPlayer plays through, as
// the player drives it. The player's own is PortAudio's stream on the default
// device; tests put a fake in its place to call the player's callback themselves.
namespace Multimedia {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual void start() = 0;
    // Waits for the callback to return and the queued audio to play out.
    virtual void stop() = 0;
    // Drops the queued audio at once.
    virtual void abort() = 0;
    virtual void close() = 0;
    // True until started, and again once stopped or aborted.
    virtual bool isStopped() const = 0;
    // Seconds of sound the stream holds before it is heard, as the open stream reports it.
    virtual double outputLatency() const = 0;
    // The stream's clock now (seconds), the clock of the callbacks' current times.
    virtual double time() const = 0;
};

} // namespace Multimedia
