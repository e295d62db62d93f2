// Preview: a 30 s slideshow of 20 photos of 12 MP with a continuous tone,
// played by the preview player into a private PulseAudio null sink (the
// tests' sound_server.sh), once through the view model (at most 480 lines)
// and once at 1080 lines set on the slideshow directly, each on 2 cores and
// on all cores: the first two of the processors the bench was started on,
// then all of them (taskset's list bounds every run). Counted per run:
// frames never shown (dropped), frames handed over after their position +
// duration (late), gaps in the captured tone, the p95 of |frame position -
// audio clock| at hand-over, the GUI thread's CPU share, and the process's
// CPU time per frame by thread priority (threads that ended during the run,
// the photo decodes among them, apart).
// The peer: ffplay playing files rendered from the same slideshow (480 and
// 1080 lines) on the same sink and cores, its picture drawn by SDL's dummy
// video driver; counted: its own frame-drop figure (ffplay drops a frame it
// would show late, so it has no separate late count) and the capture's gaps.
// The ratio is the worst over the four runs of (our dropped + late + capture
// gaps + 1) over (ffplay's dropped + capture gaps + 1). Each row prints the
// load average beside its figures.
// `bench_preview hog` (bench/run.sh preview hog) runs each row, ours and
// ffplay's, beside one busy process per processor of the row.
#include "ViewModel/Player.h"

#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/media_source.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"
#include "orvane/slideshow2/slideshow_produce.h"
#include "support/bench_support.h"
#include "support/produce_file.h"

#include <boost/make_shared.hpp>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ss = orvane::media::slideshow2;
using orvane::media::av_source;

namespace {

const std::string kScript = FRAMORY_SOUND_SERVER_SCRIPT;
constexpr int kPhotos = 20;

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "preview: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Every thread of the process (the slideshow's pools included) on the first
// `cores` of the processors the bench was started on, or on all of them for 0.
void pinProcess(const std::vector<int>& starting, int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < starting.size() && (cores == 0 || int(i) < cores); ++i)
        CPU_SET(starting[i], &set);
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* task = readdir(tasks))
            if (task->d_name[0] != '.')
                sched_setaffinity(std::atoi(task->d_name), sizeof set, &set);
        closedir(tasks);
    }
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU seconds of this process's threads, live ones by nice value, and of the
// whole process (threads that have ended included).
struct ThreadTimes {
    std::map<int, std::map<int, double>> byNice;   // nice -> thread id -> seconds
    double process = 0;
};

double ticksToSeconds(const std::string& stat, int& nice)
{
    // After the command name in parentheses: state is field 3; utime and
    // stime are 14 and 15, nice 19.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() < 17)
        return 0;
    nice = std::stoi(f[16]);
    return (std::stod(f[11]) + std::stod(f[12])) / sysconf(_SC_CLK_TCK);
}

ThreadTimes threadTimes()
{
    ThreadTimes t;
    int nice = 0;
    std::string line;
    std::getline(std::ifstream("/proc/self/stat"), line);
    t.process = ticksToSeconds(line, nice);
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* task = readdir(tasks))
            if (task->d_name[0] != '.') {
                std::getline(std::ifstream(std::string("/proc/self/task/") + task->d_name + "/stat"), line);
                const double seconds = ticksToSeconds(line, nice);
                t.byNice[nice][std::atoi(task->d_name)] = seconds;
            }
        closedir(tasks);
    }
    return t;
}

// "nice 0: 5 threads 3.1 ms, nice 3: 4 threads 20.2 ms, ended threads 9.0 ms"
// of CPU per frame shown, between two readings.
std::string cpuPerFrame(const ThreadTimes& before, const ThreadTimes& after, int frames)
{
    std::string text;
    double live = 0;
    char part[96];
    for (const auto& [nice, threads] : after.byNice) {
        double seconds = 0;
        for (const auto& [id, now] : threads) {
            double then = 0;
            for (const auto& [n, old] : before.byNice)
                if (auto it = old.find(id); it != old.end())
                    then = it->second;
            seconds += now - then;
        }
        live += seconds;
        std::snprintf(part, sizeof part, "nice %d: %zu threads %.1f ms, ", nice, threads.size(),
                      1000 * seconds / std::max(frames, 1));
        text += part;
    }
    std::snprintf(part, sizeof part, "ended threads %.1f ms",
                  1000 * std::max(0.0, after.process - before.process - live) / std::max(frames, 1));
    return text + part;
}

struct Handover {
    double position, duration, clock;
};

// The slideshow's video stream, noting every frame the player takes.
class MeasuredVideo : public orvane::media::video_source {
public:
    MeasuredVideo(orvane::media::video_source* inner, const std::function<double()>& clock)
        : inner_(inner), clock_(clock)
    {
    }
    orvane::media::video_data_timed_ptr read_video() override
    {
        auto frame = inner_->read_video();
        note(frame);
        return frame;
    }
    // The player's read when it holds a frame: forwarded, so it never waits
    // here for a frame the slideshow is still making.
    bool try_read_video(orvane::media::video_data_timed_ptr& frame) override
    {
        if (!inner_->try_read_video(frame))
            return false;
        note(frame);
        return true;
    }
    boost::shared_ptr<orvane::media::video_format> get_video_format() const override
    {
        return inner_->get_video_format();
    }
    double get_frame_rate() const override { return inner_->get_frame_rate(); }
    double get_duration() const override { return inner_->get_duration(); }
    double get_current_pos() const override { return inner_->get_current_pos(); }
    double skip(double length) override { return inner_->skip(length); }
    bool enabled() const override { return inner_->enabled(); }
    void enabled(bool on) override { inner_->enabled(on); }

    bool recording = false;
    std::vector<Handover> handovers;

private:
    void note(const orvane::media::video_data_timed_ptr& frame)
    {
        if (frame && recording)
            handovers.push_back({frame->position, frame->duration, clock_()});
    }

    orvane::media::video_source* inner_;
    std::function<double()> clock_;
};

class MeasuredSource : public av_source {
    class Impl : public av_source::Impl {
    public:
        Impl(boost::shared_ptr<av_source> inner, const std::function<double()>& clock)
            : inner_(std::move(inner)), video_(inner_->video(), clock)
        {
        }
        orvane::media::video_source* video() override { return &video_; }
        orvane::media::audio_source* audio() override { return inner_->audio(); }
        void seek(double position) override { inner_->seek(position); }
        void apply_settings(boost::shared_ptr<orvane::media_settings> s) override { inner_->apply_settings(s); }

        boost::shared_ptr<av_source> inner_;
        MeasuredVideo video_;
    };

public:
    MeasuredSource(boost::shared_ptr<av_source> inner, const std::function<double()>& clock)
        : MeasuredSource(new Impl(std::move(inner), clock))
    {
    }
    MeasuredVideo& measured() { return impl_->video_; }

private:
    explicit MeasuredSource(Impl* impl) : av_source(impl), impl_(impl) {}
    Impl* impl_;
};

// The slideshow as the view model sees it, handing out the measured source.
class MeasuredSlideshow : public ss::slideshow {
    class Impl : public ss::slideshow::Impl {
    public:
        Impl(ss::slideshow_ptr inner, boost::shared_ptr<av_source> source) : inner_(inner), source_(source) {}
        boost::shared_ptr<av_source> get_slideshow_source() override { return source_; }
        ss::slide_ptr insert_slide(std::size_t i) override { return inner_->insert_slide(i); }
        ss::slide_ptr add_slide() override { return inner_->add_slide(); }
        void move_slide(std::size_t a, std::size_t b) override { inner_->move_slide(a, b); }
        void remove_slide(std::size_t i) override { inner_->remove_slide(i); }
        ss::slide_ptr get_slide(std::size_t i) override { return inner_->get_slide(i); }
        std::size_t get_slides_count() const override { return inner_->get_slides_count(); }
        std::size_t index_of(const ss::slide_ptr& s) const override { return inner_->index_of(s); }
        void clear() override { inner_->clear(); }
        void set_audio(boost::shared_ptr<orvane::media::audio_track> t) override { inner_->set_audio(t); }
        void apply_settings(boost::shared_ptr<orvane::media_settings> s) override { inner_->apply_settings(s); }
        void output_enabled(bool on) override { inner_->output_enabled(on); }
        void require_photos(bool required) override { inner_->require_photos(required); }
        void on_change_timeline() override {}
        void on_change_video_format() override {}

    private:
        ss::slideshow_ptr inner_;
        boost::shared_ptr<av_source> source_;
    };

public:
    MeasuredSlideshow(ss::slideshow_ptr inner, boost::shared_ptr<av_source> source)
        : slideshow(new Impl(std::move(inner), std::move(source)))
    {
    }
};

// Gaps of 2 ms or more of silence inside the captured tone.
int captureGaps(const std::string& raw)
{
    std::vector<float> left;
    std::ifstream in(raw, std::ios::binary);
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
        left.push_back(frame[0]);
    const auto loud = [](float v) { return std::fabs(v) > 1e-3f; };
    const auto first = std::find_if(left.begin(), left.end(), loud);
    const auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
    int gaps = 0, quiet = 0;
    for (auto it = first; it < last; ++it) {
        quiet = loud(*it) ? 0 : quiet + 1;
        if (quiet == 88)   // 2 ms at 44100 Hz; a tone at 440 Hz is never that quiet
            ++gaps;
    }
    return gaps;
}

struct Result {
    int frames = 0, dropped = 0, late = 0, gaps = 0;
    double p95 = 0, guiCpu = 0;
    std::string droppedAt;   // where the first runs of dropped frames are
    std::string cpu;         // CPU per frame by thread priority
};

// Records what the null sink plays into `path` while it lives.
class Capture {
public:
    explicit Capture(const std::string& path) : path_(path)
    {
        std::remove(path.c_str());
        parec_.start("parec", {"--raw", "--format=float32le", "--rate=44100", "--channels=2", "--latency-msec=20",
                               "--device=framory_null.monitor", QString::fromStdString(path)});
        parec_.waitForStarted();
        while (std::ifstream(path, std::ios::ate).tellg() <= 0)
            if (parec_.waitForFinished(5)) {   // the sound server is gone: nothing will come
                std::fprintf(stderr, "preview: parec ended before capturing: %s\n",
                             parec_.readAllStandardError().constData());
                std::exit(1);
            }
    }
    // Gaps in what was captured, once the last sound has passed the sink.
    int stopAndCountGaps()
    {
        QThread::msleep(300);   // the last audio through the sink's latency
        parec_.terminate();
        parec_.waitForFinished();
        return captureGaps(path_);
    }

private:
    std::string path_;
    QProcess parec_;
};

Result play(Multimedia::Qml::VideoPlayer& player, MeasuredVideo& video, const std::string& capturePath)
{
    Capture capture(capturePath);

    QEventLoop loop;
    QObject::connect(&player, &Multimedia::AudioPlayer::completed, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    video.handovers.clear();
    video.recording = true;
    const double cpu0 = threadCpuSeconds();
    const ThreadTimes times0 = threadTimes();
    QElapsedTimer wall;
    wall.start();
    player.play();
    loop.exec();
    const double cpu = threadCpuSeconds() - cpu0;
    const ThreadTimes times = threadTimes();
    const double seconds = wall.elapsed() / 1000.0;
    video.recording = false;
    const int gaps = capture.stopAndCountGaps();

    Result r;
    const int expected = int(std::lround(player.maxTime() / 40.0));
    std::vector<double> offsets;
    std::vector<bool> shown(expected + 1, false);
    for (const Handover& h : video.handovers) {
        const int index = int(std::lround(h.position / 40));
        if (index >= 0 && index <= expected)
            shown[index] = true;
        if (h.clock > h.position + h.duration)
            ++r.late;
        offsets.push_back(std::fabs(h.position - h.clock));
    }
    r.frames = int(video.handovers.size());
    r.cpu = cpuPerFrame(times0, times, r.frames);
    // Frame 0 was shown paused before playing.
    r.dropped = int(std::count(shown.begin() + 1, shown.begin() + expected, false));
    // As runs of consecutive frames: "400-1320 ms, 2480 ms".
    for (int i = 1, listed = 0; i < expected && listed < 8; ++i)
        if (!shown[i]) {
            const int first = i;
            while (i + 1 < expected && !shown[i + 1])
                ++i;
            r.droppedAt += (listed++ ? ", " : "") + std::to_string(first * 40) +
                           (i > first ? "-" + std::to_string(i * 40) : std::string()) + " ms";
        }
    std::sort(offsets.begin(), offsets.end());
    r.p95 = offsets.empty() ? 0 : offsets[std::min(offsets.size() - 1, size_t(offsets.size() * 0.95))];
    r.gaps = gaps;
    r.guiCpu = 100 * cpu / seconds;
    return r;
}

// ffplay playing `file` into the null sink, on the processors this process
// is pinned to (a child inherits them).
Result playPeer(const std::string& file, const std::string& capturePath)
{
    Capture capture(capturePath);
    QProcess ffplay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SDL_VIDEODRIVER", "dummy");
    environment.insert("SDL_AUDIODRIVER", "pulseaudio");
    ffplay.setProcessEnvironment(environment);
    ffplay.setProgram("ffplay");
    ffplay.setArguments({"-v", "info", "-stats", "-autoexit", QString::fromStdString(file)});
    ffplay.start();
    if (!ffplay.waitForStarted() || !ffplay.waitForFinished(120000) || ffplay.exitCode() != 0) {
        std::fprintf(stderr, "preview: ffplay failed: %s\n", ffplay.readAllStandardError().constData());
        std::exit(1);
    }
    Result r;
    r.gaps = capture.stopAndCountGaps();
    // The status line, rewritten in place: "... fd=   3 aq= ..."; the last one counts.
    const QString status = QString::fromLocal8Bit(ffplay.readAllStandardError());
    QRegularExpressionMatchIterator drops = QRegularExpression("fd=\\s*(\\d+)").globalMatch(status);
    bool seen = false;
    while (drops.hasNext()) {
        r.dropped = drops.next().captured(1).toInt();
        seen = true;
    }
    if (!seen) {
        std::fprintf(stderr, "preview: no ffplay status line\n");
        std::exit(1);
    }
    return r;
}

// "1.52 0.98 0.77": the load averages over 1, 5 and 15 minutes.
std::string loadAverages()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// One busy process per processor this thread may run on, while it lives.
class CpuHog {
public:
    explicit CpuHog(bool on)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        for (int i = 0, n = on ? CPU_COUNT(&set) : 0; i < n; ++i) {
            hogs_.push_back(std::make_unique<QProcess>());
            // Killed with this process however it ends.
            hogs_.back()->start("setpriv", {"--pdeathsig", "KILL", "sh", "-c", "while :; do :; done"});
            hogs_.back()->waitForStarted();
        }
    }
    ~CpuHog()
    {
        for (auto& hog : hogs_) {
            hog->kill();
            hog->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> hogs_;
};

void print(const char* label, const Result& r)
{
    std::printf("%-26s frames %d, dropped %d, late %d (%.1f %%), capture gaps %d, p95 %.1f ms, GUI CPU %.1f %%, "
                "load %s\n",
                label, r.frames, r.dropped, r.late, r.frames ? 100.0 * r.late / r.frames : 0.0, r.gaps, r.p95, r.guiCpu,
                loadAverages().c_str());
    if (!r.droppedAt.empty())
        std::printf("%-26s dropped at %s\n", "", r.droppedAt.c_str());
    if (!r.cpu.empty())
        std::printf("%-26s CPU per frame: %s\n", "", r.cpu.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool hog = argc > 1 && std::string(argv[1]) == "hog";
    const std::vector<int> starting = framory::bench::allowedProcessors();
    const std::string dir = "/tmp/framory_preview_bench_" + std::to_string(getpid());
    // exec: the server's watcher follows the process that ran "start", which
    // must be this one, not the shell of system() that ends at once.
    run("exec sh " + kScript + " start " + dir);
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + dir + "/runtime/native").c_str(), 1);
    QGuiApplication app(argc, argv);

    // 20 photos of 4000 x 3000, each its own picture, and 31 s of a tone.
    for (int i = 0; i < kPhotos; ++i)
        run("ffmpeg -v error -y -f lavfi -i testsrc2=s=4000x3000:d=1 -vf hue=h=" + std::to_string(i * 18) +
            " -frames:v 1 -q:v 3 " + dir + "/photo" + std::to_string(i) + ".jpg");
    run("ffmpeg -v error -y -f lavfi -i sine=f=440:d=31:r=44100 -ac 2 " + dir + "/tone.wav");

    const auto makeShow = [&] {
        ss::slideshow_ptr show = ss::slideshow_create::create(orvane::media_settings::create());
        show->apply_settings(orvane::media_settings::create()
                                 ->set_param(ss::keys::kFrameAspect, "1.7777777777777777")
                                 ->set_param(ss::keys::kSlideDuration, "1.5")
                                 ->set_param(ss::keys::kTransitionDuration, "0.5")
                                 ->set_param(ss::keys::kKenBurns, "1"));
        std::atomic<int> opened{0};
        for (int i = 0; i < kPhotos; ++i)
            show->add_slide()->open_photo(dir + "/photo" + std::to_string(i) + ".jpg", nullptr,
                                          [&](ss::slide::OpenResult) { ++opened; }, "");
        while (opened < kPhotos)
            QThread::msleep(20);
        show->set_audio(orvane::media::audio_track_create::open_audio((dir + "/tone.wav").c_str(), nullptr, true));
        return show;
    };
    // The peer's files, from a show of their own (the producer sets its format).
    const std::string peer480 = dir + "/peer480.mp4", peer1080 = dir + "/peer1080.mp4";
    {
        const ss::slideshow_ptr forPeer = makeShow();
        for (const auto& [preset, file] : {std::pair<const char*, std::string>{"mac-low", peer480}, {"mac-high", peer1080}})
            if (framory::bench::produceFile(forPeer, file, preset) != ss::slideshow_produce::result_done) {
                std::fprintf(stderr, "preview: rendering the peer's file failed (%s)\n", preset);
                return 1;
            }
    }
    const ss::slideshow_ptr show = makeShow();

    double worst = 0;
    const auto compare = [&](const std::string& label, const Result& ours, const std::string& file) {
        const Result peer = [&] {
            const CpuHog busy(hog);
            return playPeer(file, dir + "/capture.raw");
        }();
        print(label.c_str(), ours);
        std::printf("%-26s dropped %d, capture gaps %d, load %s\n", ("  ffplay, " + label).c_str(), peer.dropped,
                    peer.gaps, loadAverages().c_str());
        worst = std::max(worst, double(ours.dropped + ours.late + ours.gaps + 1) / (peer.dropped + peer.gaps + 1));
    };
    for (const int cores : {2, 0}) {
        pinProcess(starting, cores);
        const std::string coresText = std::string(cores ? "2 cores" : "all cores") + (hog ? " + hog" : "");
        {
            // Through the view model, as the panel does.
            Multimedia::Qml::VideoPlayer* player = nullptr;
            auto source = boost::make_shared<MeasuredSource>(show->get_slideshow_source(),
                                                             [&] { return double(player->time()); });
            ViewModel::Player preview(boost::make_shared<MeasuredSlideshow>(show, source));
            player = preview.player();
            Multimedia::Qml::VideoSurface surface;
            preview.setSurface(&surface);
            preview.setSurfaceHeight(480);
            preview.initialize();
            const Result r = [&] {
                const CpuHog busy(hog);
                return play(*player, source->measured(), dir + "/capture.raw");
            }();
            preview.deinitialize();
            compare("480 lines, " + coresText, r, peer480);
        }
        {
            // 1080 lines set on the slideshow directly.
            Multimedia::Qml::VideoPlayer player;
            auto source = boost::make_shared<MeasuredSource>(show->get_slideshow_source(),
                                                             [&] { return double(player.time()); });
            show->apply_settings(orvane::media_settings::create()
                                     ->set_param(ss::keys::kFrameHeight, "1080")
                                     ->set_param(ss::keys::kVideoFrameRate, "25"));
            source->seek(0);
            show->output_enabled(true);
            Multimedia::Qml::VideoSurface surface;
            player.resetSurface(&surface);
            player.resetSource(source);
            const Result r = [&] {
                const CpuHog busy(hog);
                return play(player, source->measured(), dir + "/capture.raw");
            }();
            player.resetSource({});
            show->output_enabled(false);
            compare("1080 lines, " + coresText, r, peer1080);
        }
    }
    run("sh " + kScript + " stop " + dir + " && rm -rf " + dir);
    std::printf("preview: ratio %.3f (worst (dropped + late + capture gaps + 1) / (ffplay dropped + capture gaps + 1) "
                "of the four runs)%s\n",
                worst, hog ? " beside a CPU hog" : "");
    return 0;
}
