#pragma once
// The program's sound output lives in a library of its own, liborvane_sound.so
// (multimedia/sound/), loaded on demand (orvane/on_demand_library.h) the first
// time the preview opens its output or an alert sound plays: starting the
// program maps neither PortAudio (with JACK and ALSA) nor Qt Multimedia.
// Its entry, kSoundLibraryEntry, returns the table below.
#include "Multimedia/AudioOutput.h"

#include <portaudio.h>

#include <QString>

#include <memory>
#include <stdexcept>

namespace Multimedia {

inline constexpr const char* kSoundLibraryFile = "liborvane_sound.so";
inline constexpr const char* kSoundLibraryEntry = "orvane_sound_library";

// A PortAudio failure (portaudio::PaException stays inside the library); what() is PortAudio's text.
class PortAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PortAudio, started when this is made and terminated when the last one goes.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // A stream on the default output device: no input, `channels` interleaved
    // 32-bit float at `sampleRate`, `latency` seconds of output latency
    // suggested, buffer size left to PortAudio; `callback` gets `userData`.
    // Not started. Empty when there is no output device. Throws PortAudioError.
    virtual std::unique_ptr<AudioOutput> openDefaultOutput(int channels, int sampleRate, double latency,
                                                           PaStreamCallback* callback, void* userData) = 0;
};

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;
    // Throws PortAudioError.
    virtual std::unique_ptr<AudioSystem> startAudioSystem() const = 0;
    // QSound::play: fire and forget, silent without a sound server.
    virtual void playSound(const QString& path) const = 0;
};

// The library beside liborvane.so, loaded on the first call and kept; throws
// orvane::on_demand_library_error (logged once) when it can't be loaded.
const SoundLibrary& theSoundLibrary();

} // namespace Multimedia
