#pragma once
// The sound side of the multimedia tests: the private PulseAudio server with
// its null sink (sound_server.sh), capture of what reaches the sink (parec),
// measurements of the capture (sox), and the media fixtures (ffmpeg).

#include "support/temp_dir.h"

#include <QProcess>

#include <string>
#include <vector>

namespace framory::test {

// The server the tests play into. The ctest fixture starts it in
// FRAMORY_SOUND_DIR; a program run without the fixture starts its own for
// its run. The environment (HOME with the .asoundrc, PULSE_SERVER,
// PULSE_CLIENTCONFIG with autospawn off) is set before the first test.
class SoundServer {
public:
    // A second server in its own folder, for the cases where the device goes away.
    explicit SoundServer(std::string dir);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    void stop();
    const std::string& dir() const { return dir_; }
    std::string address() const { return "unix:" + dir_ + "/runtime/native"; }

private:
    std::string dir_;
    bool running_ = false;
};

// Raw float32 stereo 44100 Hz of the null sink's monitor, from the moment
// the constructor returns (it waits until audio flows) until stop().
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Waits until `seconds` more audio have arrived, so what was played last
    // has passed the sink's latency; then stops.
    void finishAfter(double seconds);
    const std::string& path() const { return path_; }

private:
    double seconds() const;

    TempDir dir_;
    std::string path_;
    QProcess parec_;
};

// What sox reads in a stretch of a capture (or of a fixture file).
struct ToneStats {
    double rms = 0;         // of the left channel
    double maximum = 0;     // largest absolute sample
};

// `start` and `length` in seconds; `effects` (such as {"sinc", "400-480"})
// are applied before measuring.
ToneStats measureCapture(const std::string& raw, double start, double length,
                         const std::vector<std::string>& effects = {});
ToneStats measureFile(const std::string& file, double start, double length);

// The length of a raw capture.
double rawSeconds(const std::string& raw);

// How long a test waits for a few seconds of sound to play. With the stream
// callback under the sanitizers on 2 busy cores, every underflow makes the
// sound server start its stream afresh, and 3 s of sound have taken over 20 s.
constexpr int kPlaybackDeadlineMs = 180000;

// The path of a media fixture made by ffmpeg on first use:
//   "tones.wav"   2 s of 440 Hz then 1 s of 880 Hz, stereo 44100 Hz
//   "tone1s.wav"  1 s of 440 Hz, stereo 44100 Hz
//   "sweep1s.wav", "sweep3s.wav"
//                 a tone rising from 200 Hz to 2000 Hz over 1 s or 3 s, stereo
//                 44100 Hz: no run of samples comes twice, so a capture shows
//                 where each piece of it came from (PlayedSound)
//   "colors.mkv"  red, green, blue, 1 s each, 25 fps, with the tones as sound
//   "silent.mkv"  the same pictures without sound
std::string soundFixture(const std::string& name);
// The left channel of a sound fixture, as the sink receives it at full volume.
std::vector<float> fixtureSamples(const std::string& name);

} // namespace framory::test
