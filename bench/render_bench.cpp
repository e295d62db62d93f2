// A whole render: 20 generated 4000x3000 JPEG photos, 4 s each with 1 s
// cross-fades and pan-and-zoom, the 1080p x264 CRF-18 preset ("mac-high")
// and a 2-minute music file, against
//   (a) x264 alone: 100 distinct composed frames of our render, kept in
//       memory and cycled to the render's frame count through a pipe into
//       the ffmpeg CLI with the same x264 options and the same music (no
//       file of frames whose reading would count against the peer);
//   (b) an ffmpeg zoompan + xfade command making an equivalent slideshow
//       from the same photos and music;
// each best of 3, and the peak memory of the render with 20 and with 60
// photos.
//
// Each render runs in a child process of this program, so that its peak
// resident size is its own.

#include "orvane/cpu_count.h"
#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"
#include "orvane/slideshow2/slideshow_produce.h"
#include "support/bench_support.h"
#include "support/produce_file.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = boost::filesystem;
namespace media = orvane::media;
namespace slideshow2 = orvane::media::slideshow2;
using orvane::media_settings;

namespace {

constexpr int photos_compared = 20;
constexpr int photos_for_memory = 60;
constexpr int slide_seconds = 4;
constexpr int fade_seconds = 1;
const char* const preset = "mac-high";   // 1080 lines, libx264 crf 18, high profile, level 4.1, aac in mp4
constexpr int width = 1920;
constexpr int height = 1080;
constexpr int kept_frames = 100;   // distinct frames the x264-alone peer cycles
constexpr int rounds = 3;

std::string photo(const fs::path& dir, int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "photo%02d.jpg", index + 1);
    return (dir / name).string();
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// A slideshow of the first `count` photos with the music, every photo loaded.
slideshow2::slideshow_ptr make_slideshow(const fs::path& dir, int count)
{
    auto show = slideshow2::slideshow_create::create(media_settings::create());
    auto settings = media_settings::create<double>(slideshow2::keys::kSlideDuration, slide_seconds);
    settings->set_param<double>(slideshow2::keys::kTransitionDuration, fade_seconds)
        ->set_param(slideshow2::keys::kKenBurns, "1")
        ->set_param(slideshow2::keys::kFaceDetect, "0")
        ->set_param(slideshow2::keys::kFrameAspect, "16/9")
        ->set_param<int>(slideshow2::keys::kFrameHeight, height)
        ->set_param<double>(slideshow2::keys::kVideoFrameRate, 25);
    show->apply_settings(settings);
    show->set_audio(media::audio_track_create::open_audio((dir / "music.m4a").c_str(), nullptr, false));

    std::mutex mutex;
    std::condition_variable changed;
    int opened = 0;
    for (int i = 0; i < count; ++i)
        show->add_slide()->open_photo(photo(dir, i), nullptr,
                                      [&](slideshow2::slide::OpenResult result) {
                                          if (result != slideshow2::slide::open_ok) {
                                              std::fprintf(stderr, "photo %d did not open\n", i);
                                              std::exit(1);
                                          }
                                          std::lock_guard<std::mutex> lock(mutex);
                                          ++opened;
                                          changed.notify_all();
                                      },
                                      "");
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return opened == count; });
    return show;
}

long peak_rss_kb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: renders `count` photos to `out`; prints the render's seconds and the
// process's peak resident size in kB.
int render_child(const fs::path& dir, int count, const std::string& out)
{
    auto show = make_slideshow(dir, count);
    slideshow2::slideshow_produce::Result result{};
    const double seconds =
        framory::bench::timeSeconds([&] { result = framory::bench::produceFile(show, out, preset); });
    if (result != slideshow2::slideshow_produce::result_done) {
        std::fprintf(stderr, "render failed: %d\n", int(result));
        return 1;
    }
    std::printf("%.3f %ld\n", seconds, peak_rss_kb());
    return 0;
}

// Child: writes `kept_frames` composed frames of `count` photos, evenly
// spread over the show, as raw RGB24 and prints the video's duration in
// seconds.
int dump_child(const fs::path& dir, int count, const std::string& out)
{
    auto show = make_slideshow(dir, count);
    auto source = show->get_slideshow_source();
    source->apply_settings(media_settings::create<double>(slideshow2::keys::kVideoFrameRate, 25));
    show->output_enabled(true);
    source->seek(0);
    FILE* file = std::fopen(out.c_str(), "wb");
    if (!file)
        return 1;
    media::video_source* video = source->video();
    const int frames = int(video->get_duration() / 40);
    const int every = std::max(1, frames / kept_frames);
    int index = 0, kept = 0;
    while (const auto frame = video->read_video()) {
        if (index++ % every != 0 || kept == kept_frames)
            continue;
        ++kept;
        const media::video_data& picture = *frame->data;
        for (int y = 0; y < picture.get_height(); ++y)
            std::fwrite(picture.get_plane(0) + y * picture.get_line_size(0), 1, size_t(picture.get_width()) * 3, file);
    }
    std::fclose(file);
    show->output_enabled(false);
    std::printf("%.3f\n", video->get_duration() / 1000);
    return 0;
}

// The frames dumped by a child, in memory.
std::vector<std::string> load_frames(const std::string& path)
{
    const size_t size = size_t(width) * height * 3;
    std::vector<std::string> frames;
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string frame(size, '\0');
    while (file && std::fread(frame.data(), 1, size, file) == size)
        frames.push_back(frame);
    if (file)
        std::fclose(file);
    if (frames.empty()) {
        std::fprintf(stderr, "no frames in %s\n", path.c_str());
        std::exit(1);
    }
    return frames;
}

// x264 alone: the frames from memory, cycled to `total` frames, into the
// ffmpeg CLI's standard input; its wall-clock seconds.
double time_x264_from_memory(const std::vector<std::string>& frames, int total, const std::string& command)
{
    return framory::bench::timeSeconds([&] {
        FILE* pipe = popen(command.c_str(), "w");
        bool written = pipe != nullptr;
        for (int i = 0; written && i < total; ++i) {
            const std::string& frame = frames[size_t(i) % frames.size()];
            written = std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
        }
        if (!pipe || pclose(pipe) != 0 || !written) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
    });
}

struct child_result {
    double seconds;
    long rss_kb;
};

child_result run_child(const std::string& self, const std::string& mode, const fs::path& dir, int count,
                       const std::string& out)
{
    const std::string command = self + " " + mode + " " + dir.string() + " " + std::to_string(count) + " " + out;
    FILE* pipe = popen(command.c_str(), "r");
    child_result result{0, 0};
    if (!pipe || std::fscanf(pipe, "%lf %ld", &result.seconds, &result.rss_kb) < 1 || pclose(pipe) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return result;
}

// What the preset asks of the encoders, as ffmpeg options.
std::string encode_options()
{
    return " -c:v libx264 -crf 18 -profile:v high -level 41 -threads " + std::to_string(orvane::available_cpu_count()) +
           " -pix_fmt yuv420p -sws_flags bilinear -c:a aac -b:a 360000 -ar 44100 -ac 2 -f mp4";
}

// The same slideshow by ffmpeg alone: each photo zoomed in slowly over its
// slide (5 s, so that 1 s cross-fades leave 4 s per photo) and cross-faded.
std::string zoompan_command(const fs::path& dir, int count, double duration, const std::string& out)
{
    std::string inputs, filters;
    const int clip_frames = (slide_seconds + fade_seconds) * 25;
    for (int i = 0; i < count; ++i) {
        inputs += " -i " + photo(dir, i);
        filters += "[" + std::to_string(i) + ":v]scale=3840:2160:force_original_aspect_ratio=increase,crop=3840:2160,"
                   "zoompan=z='min(zoom+0.0008,1.2)':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=" +
                   std::to_string(clip_frames) + ":s=" + std::to_string(width) + "x" + std::to_string(height) +
                   ":fps=25,setsar=1[v" + std::to_string(i) + "];";
    }
    std::string last = "v0";
    for (int i = 1; i < count; ++i) {
        const std::string next = "x" + std::to_string(i);
        filters += "[" + last + "][v" + std::to_string(i) + "]xfade=transition=fade:duration=" +
                   std::to_string(fade_seconds) + ":offset=" + std::to_string(i * slide_seconds) + "[" + next + "];";
        last = next;
    }
    filters += "[" + last + "]format=yuv420p[out]";
    return "ffmpeg -v error -y" + inputs + " -i " + (dir / "music.m4a").string() + " -filter_complex \"" + filters +
           "\" -map '[out]' -map " + std::to_string(count) + ":a -t " + std::to_string(duration) + encode_options() +
           " " + out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5) {
        // A child's standard output carries only its result line.
        orvane::orv_log_info.reset(&orvane::fake_stream);
        orvane::orv_log_warning.reset(&std::cerr);
        orvane::orv_log_error.reset(&std::cerr);
        const std::string mode = argv[1];
        const int count = std::atoi(argv[3]);
        if (mode == "render")
            return render_child(argv[2], count, argv[4]);
        if (mode == "dump")
            return dump_child(argv[2], count, argv[4]);
        return 2;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("render-bench-%%%%%%");
    fs::create_directories(dir);

    // Photos with some grain, as a camera's would have; testsrc2 one second apart.
    run("ffmpeg -v error -f lavfi -i testsrc2=size=4000x3000:rate=1 -vf noise=alls=10:allf=t -frames:v " +
        std::to_string(photos_for_memory) + " -q:v 3 " + (dir / "photo%02d.jpg").string());
    run("ffmpeg -v error -f lavfi -i sine=frequency=330:duration=120 -f lavfi -i sine=frequency=440:duration=120 "
        "-filter_complex amerge -c:a aac -b:a 192k " + (dir / "music.m4a").string());

    const std::string ours_file = (dir / "ours.mp4").string();
    const std::string raw = (dir / "frames.rgb").string();
    const double duration = run_child(self, "dump", dir, photos_compared, raw).seconds;
    const std::vector<std::string> frames = load_frames(raw);
    fs::remove(raw);
    const int total_frames = int(duration * 25 + 0.5);
    const std::string x264_alone_command =
        "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(width) + "x" + std::to_string(height) +
        " -r 25 -i - -i " + (dir / "music.m4a").string() + " -map 0:v -map 1:a -t " + std::to_string(duration) +
        encode_options() + " " + (dir / "x264.mp4").string();

    // The three take turns and the fastest of each counts: on a machine
    // that others share, the load changes within minutes.
    child_result ours{1e300, 0};
    double x264_alone = 1e300;
    double zoompan = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const child_result rendered = run_child(self, "render", dir, photos_compared, ours_file);
        const double peer = time_x264_from_memory(frames, total_frames, x264_alone_command);
        const double zoom = framory::bench::timePeer(
            zoompan_command(dir, photos_compared, duration, (dir / "zoompan.mp4").string()));
        std::fprintf(stderr, "round %d: ours %.3f s, x264 alone %.3f s, zoompan %.3f s\n", round + 1,
                     rendered.seconds, peer, zoom);
        ours.seconds = std::min(ours.seconds, rendered.seconds);
        ours.rss_kb = std::max(ours.rss_kb, rendered.rss_kb);
        x264_alone = std::min(x264_alone, peer);
        zoompan = std::min(zoompan, zoom);
    }

    const child_result many = run_child(self, "render", dir, photos_for_memory, ours_file);
    fs::remove_all(dir);

    std::printf("render-zoompan: ratio %.3f (ours %.3f s, zoompan %.3f s)\n", ours.seconds / zoompan, ours.seconds,
                zoompan);
    std::printf("render-rss: %ld MB at %d photos, %ld MB at %d photos\n", ours.rss_kb / 1024, photos_compared,
                many.rss_kb / 1024, photos_for_memory);
    std::printf("render: ratio %.3f (ours %.3f s, x264 alone %.3f s)\n", ours.seconds / x264_alone, ours.seconds,
                x264_alone);
    return 0;
}
