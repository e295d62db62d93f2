// The one entry point of liborvane_sound.so: PortAudio output and QSound.
#include "SoundLibrary.h"

#include <portaudiocpp/AutoSystem.hxx>
#include <portaudiocpp/CFunCallbackStream.hxx>
#include <portaudiocpp/Device.hxx>
#include <portaudiocpp/DirectionSpecificStreamParameters.hxx>
#include <portaudiocpp/Exception.hxx>
#include <portaudiocpp/StreamParameters.hxx>
#include <portaudiocpp/System.hxx>

#include <QSound>

namespace Multimedia {
namespace {

// Runs `action`, turning PortAudio's exception into the one the program knows.
template <typename Action>
auto translatingErrors(Action&& action)
{
    // Works for actions returning void as well as values. Only PortAudio's exception is
    // translated; any other exception passes through unchanged.
    try {
        return action();
    } catch (const portaudio::PaException& e) {
        throw PortAudioError(e.what());
    }
}

class PortAudioOutput final : public AudioOutput {
public:
    PortAudioOutput(const portaudio::StreamParameters& parameters, PaStreamCallback* callback, void* userData)
    {
        // Opening in the constructor means a failed open throws before the object exists. The only
        // construction site runs inside translatingErrors, so that failure arrives as
        // PortAudioError.
        stream_.open(parameters, callback, userData);
    }

    void start() override { translatingErrors([this] { stream_.start(); }); }
    void stop() override { translatingErrors([this] { stream_.stop(); }); }
    void abort() override { translatingErrors([this] { stream_.abort(); }); }
    void close() override { translatingErrors([this] { stream_.close(); }); }
    bool isStopped() const override { return translatingErrors([this] { return stream_.isStopped(); }); }
    double outputLatency() const override { return translatingErrors([this] { return stream_.outputLatency(); }); }
    double time() const override { return stream_.time(); }   // 0 on failure, never throws

private:
    portaudio::CFunCallbackStream stream_;
};

class PortAudioSystem final : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> openDefaultOutput(int channels, int sampleRate, double latency,
                                                   PaStreamCallback* callback, void* userData) override
    {
        portaudio::System& system = portaudio::System::instance();
        try {
            // Asking whether a default device exists is kept apart from opening it. A missing
            // device returns null, so the player stays stopped and nothing is logged as an error.
            if (system.defaultOutputDevice() == system.nullDevice())
                return nullptr;
        } catch (...) {
            return nullptr;   // no device to ask about is no device
        }
        return translatingErrors([&] {
            portaudio::Device& device = system.defaultOutputDevice();
            // Interleaved 32-bit float output on the default device, at the latency the caller
            // asks for, with no host-specific settings.
            const portaudio::DirectionSpecificStreamParameters output(
                device, channels, portaudio::FLOAT32, true, latency, nullptr);
            // A null input side makes the stream output-only. The unspecified buffer size lets
            // PortAudio choose each callback's frame count, so the callback must accept any count.
            const portaudio::StreamParameters parameters(portaudio::DirectionSpecificStreamParameters::null(),
                                                         output, sampleRate, paFramesPerBufferUnspecified, paNoFlag);
            return std::unique_ptr<AudioOutput>(std::make_unique<PortAudioOutput>(parameters, callback, userData));
        });
    }

private:
    // AutoSystem starts PortAudio when this object is made and ends it when it is destroyed.
    // Streams from openDefaultOutput must be closed before then.
    portaudio::AutoSystem system_;
};

class PortAudioSoundLibrary final : public SoundLibrary {
public:
    std::unique_ptr<AudioSystem> startAudioSystem() const override
    {
        return translatingErrors([] { return std::unique_ptr<AudioSystem>(std::make_unique<PortAudioSystem>()); });
    }

    void playSound(const QString& path) const override { QSound::play(path); }
};

} // namespace
} // namespace Multimedia

// C linkage and default visibility export the symbol under this exact name for the loader to find.
extern "C" __attribute__((visibility("default"))) const void* orvane_sound_library()
{
    // A function-local static is built once, on the first call, and lives until the library
    // unloads.
    static const Multimedia::PortAudioSoundLibrary table;
    // The loader casts back to the table's own type.
    return static_cast<const Multimedia::SoundLibrary*>(&table);
}
