// SoundServer, Capture, sox measurements, media fixtures and the test
// environment that points every player of the program at the null sink.
#include "support/qt/sound_peer.h"

#include "support/media_fixtures.h"
#include "support/qt/qt_wait.h"
#include "support/run_process.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <unistd.h>

namespace framory::test {
namespace {

const std::string kScript = FRAMORY_SOUND_SERVER_SCRIPT;
constexpr int kRate = 44100;
// A raw capture holds 44100 frames × 2 channels × 4 bytes = 352800 bytes per second; seconds come
// from dividing the byte count by this.
constexpr int kBytesPerSecond = kRate * 2 * 4;   // float32 stereo

// The server counts as up only when pactl reaches it over the folder's socket; a missing socket
// gives a nonzero exit.
bool serverAnswers(const std::string& dir)
{
    ProcessResult result = runProcess({"pactl", "-s", "unix:" + dir + "/runtime/native", "info"});
    return result.exitCode == 0;
}

// A failed start is recorded against the running test but not thrown; callers learn of it only
// from the returned flag.
bool startServer(const std::string& dir)
{
    ProcessResult result = runProcess({"sh", kScript, "start", dir});
    if (result.exitCode != 0)
        ADD_FAILURE() << "sound server did not start in " << dir << ": " << result.errors;
    return result.exitCode == 0;
}

void stopServer(const std::string& dir)
{
    runProcess({"sh", kScript, "stop", dir});
}

// Points the program at the fixture's server, or at one of its own.
class SoundEnvironment : public testing::Environment {
public:
    // The fixture folder's server is used when it answers, otherwise one in a fresh temporary
    // folder; the overwritten variables then steer this process and its children to it.
    void SetUp() override
    {
        dir_ = FRAMORY_SOUND_DIR;
        if (!serverAnswers(dir_)) {
            own_ = std::make_unique<TempDir>();
            dir_ = own_->path().string();
            startServer(dir_);
        }
        ::setenv("HOME", (dir_ + "/home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ + "/runtime").c_str(), 1);
        ::setenv("PULSE_CLIENTCONFIG", (dir_ + "/client.conf").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + dir_ + "/runtime/native").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str(), 1);
    }

    // Only a server this environment started is stopped; the fixture's server stays up.
    void TearDown() override
    {
        if (own_)
            stopServer(dir_);
    }

private:
    std::string dir_;
    std::unique_ptr<TempDir> own_;
};

// Registering during static initialisation gives GoogleTest the environment, whose SetUp runs
// before the first test.
const testing::Environment* const soundEnvironment = testing::AddGlobalTestEnvironment(new SoundEnvironment);

std::vector<std::string> soxRaw(const std::string& raw)
{
    return {"sox", "-t", "raw", "-r", std::to_string(kRate), "-e", "floating-point", "-b", "32", "-c", "2", raw};
}

// The label is a regex, so "RMS +amplitude" matches however many spaces sox puts between the
// words; without a match the test fails and -1 comes back.
double number(const std::string& text, const std::string& label)
{
    const std::regex pattern(label + R"(:\s+(-?[0-9.]+))");
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        ADD_FAILURE() << "sox printed no " << label << " in: " << text;
        return -1;
    }
    return std::stod(match[1]);
}

ToneStats measure(std::vector<std::string> argv, double start, double length, const std::vector<std::string>& effects)
{
    for (const char* word : {"-n", "trim"})
        argv.emplace_back(word);
    argv.push_back(std::to_string(start));
    argv.push_back(std::to_string(length));
    argv.emplace_back("remix");
    argv.emplace_back("1");
    argv.insert(argv.end(), effects.begin(), effects.end());
    argv.emplace_back("stat");
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return {number(result.errors, "RMS +amplitude"), number(result.errors, "Maximum amplitude")};
}

} // namespace

// running_ keeps whether the start succeeded, so stop() never stops a server that never came up.
SoundServer::SoundServer(std::string dir) : dir_(std::move(dir))
{
    running_ = startServer(dir_);
}

SoundServer::~SoundServer()
{
    stop();
}

// Clearing running_ makes a later call, such as the destructor's, do nothing.
void SoundServer::stop()
{
    if (running_)
        stopServer(dir_);
    running_ = false;
}

// path_ is built from dir_, which is declared first; the parec format must match kBytesPerSecond,
// or seconds() misreads.
Capture::Capture() : path_(dir_.file("capture.raw"))
{
    parec_.start("parec", {"--raw", "--format=float32le", "--rate=44100", "--channels=2", "--latency-msec=20",
                           "--device=framory_null.monitor", QString::fromStdString(path_)});
    EXPECT_TRUE(parec_.waitForStarted()) << "parec did not start";
    // The null sink's monitor delivers silence while nothing plays: once bytes
    // arrive, the capture is running.
    EXPECT_TRUE(waitFor([this] { return seconds() > 0; })) << "parec captured nothing";
}

// finishAfter() may already have ended parec; a finished process is left alone.
Capture::~Capture()
{
    if (parec_.state() != QProcess::NotRunning) {
        parec_.terminate();
        parec_.waitForFinished();
    }
}

// The target counts from what is already captured: with 2.0 s in the file and more = 0.5, it waits
// until 2.5 s, within waitFor's 20 s default.
void Capture::finishAfter(double more)
{
    const double target = seconds() + more;
    EXPECT_TRUE(waitFor([&] { return seconds() >= target; })) << "the capture stalled";
    parec_.terminate();
    parec_.waitForFinished();
}

double Capture::seconds() const
{
    return rawSeconds(path_);
}

ToneStats measureCapture(const std::string& raw, double start, double length, const std::vector<std::string>& effects)
{
    return measure(soxRaw(raw), start, length, effects);
}

ToneStats measureFile(const std::string& file, double start, double length)
{
    return measure({"sox", file}, start, length, {});
}

// A file not yet written gives an error and so 0 s; 705600 bytes give 705600 / 352800 = 2.0 s.
double rawSeconds(const std::string& raw)
{
    boost::system::error_code ec;
    const auto size = boost::filesystem::file_size(raw, ec);
    return ec ? 0 : double(size) / kBytesPerSecond;
}

// sox writes the left channel as raw float32 at the fixture's own rate; four bytes make one
// sample, a trailing partial sample is dropped, and no output gives an empty result.
std::vector<float> fixtureSamples(const std::string& name)
{
    TempDir dir;
    const std::string raw = dir.file("left.raw");
    const ProcessResult result = runProcess(
        {"sox", soundFixture(name), "-t", "raw", "-e", "floating-point", "-b", "32", raw, "remix", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::string soundFixture(const std::string& name)
{
    // Phase 2π(200 t + 900 t² / d): 200 Hz at the start, 2000 Hz at d seconds.
    const auto sweep = [](const char* seconds) {
        return std::vector<std::string>{
            "-f", "lavfi", "-i",
            std::string("aevalsrc=0.125*sin(2*PI*(200*t+900*t*t/") + seconds + ")):s=44100:d=" + seconds, "-ac", "2",
            "-c:a", "pcm_s16le"};
    };
    // The 2 s of 440 Hz and 1 s of 880 Hz become one 3 s stream whose single channel is copied
    // into both stereo channels.
    static const std::string tones =
        "[0:a][1:a]concat=n=2:v=0:a=1,pan=stereo|c0=c0|c1=c0[tones]";
    static const std::map<std::string, std::vector<std::string>> recipes = {
        {"tones.wav",
         {"-f", "lavfi", "-i", "sine=f=440:d=2:r=44100", "-f", "lavfi", "-i", "sine=f=880:d=1:r=44100",
          "-filter_complex", tones, "-map", "[tones]", "-c:a", "pcm_s16le"}},
        {"tone1s.wav", {"-f", "lavfi", "-i", "sine=f=440:d=1:r=44100", "-ac", "2", "-c:a", "pcm_s16le"}},
        {"sweep1s.wav", sweep("1")},
        {"sweep3s.wav", sweep("3")},
        {"colors.mkv",
         {"-f", "lavfi", "-i", "sine=f=440:d=2:r=44100", "-f", "lavfi", "-i", "sine=f=880:d=1:r=44100", "-f", "lavfi",
          "-i", "color=c=red:s=64x36:r=25:d=1,format=yuv420p", "-f", "lavfi", "-i",
          "color=c=lime:s=64x36:r=25:d=1,format=yuv420p", "-f", "lavfi", "-i",
          "color=c=blue:s=64x36:r=25:d=1,format=yuv420p", "-filter_complex",
          tones + ";[2:v][3:v][4:v]concat=n=3:v=1:a=0[colors]", "-map", "[colors]", "-map", "[tones]", "-c:v",
          "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"}},
        {"silent.mkv",
         {"-f", "lavfi", "-i", "color=c=red:s=64x36:r=25:d=1,format=yuv420p", "-c:v", "mpeg4", "-q:v", "2"}},
    };
    return ffmpegFixture(recipes, name);
}

} // namespace framory::test
