// The render's output road: 300 RGB frames of 1920x1080 at 25 fps and 12 s of
// AAC audio through the picture converter, libx264 and the mp4 muxer, against
// the ffmpeg CLI doing the same with the same x264 options. Both sides read
// the same testsrc2 frames from an ffmpeg generator through a pipe, read
// ahead on a thread of their own (as the CLI reads its inputs), so the work
// compared is conversion, encoding and muxing.

#include "media/encode_road.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_encoder.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/picture_convert.h"
#include "orvane/media/settings_keys.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_encoder.h"
#include "support/bench_support.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media = orvane::media;
using orvane::media_settings;

namespace {

// 300 frames at 25 fps make 12 s, the same length as the peer's sine audio source.
constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frames = 300;
constexpr double fps = 25;
constexpr int rgb24 = 2;     // AV_PIX_FMT_RGB24
constexpr int bilinear = 2;  // SWS_BILINEAR
// Both sides use these two settings, so they run the same x264 options.
const std::string x264Preset = "veryfast";
const std::string x264Crf = "23";

// Both sides run this same command, which writes 300 raw rgb24 pictures to stdout with no framing
// between them.
const std::string generator = "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " +
                              std::to_string(frames) + " -pix_fmt rgb24 -f rawvideo -";

using picture_bytes = std::vector<uint8_t>;
// One picture is 1920 × 1080 × 3 = 6,220,800 bytes, the exact unit that run() reads.
constexpr size_t pictureSize = size_t(width) * height * 3;

// Reads the generator's pictures ahead, a few at a time.
class picture_reader {
public:
    // Each encodeOurs call builds its own reader, so every timed run starts a fresh generator.
    picture_reader() : pipe_(popen(generator.c_str(), "r"))
    {
        if (!pipe_)
            std::exit(1);
        thread_ = std::thread([this] { run(); });
    }
    ~picture_reader()
    {
        // run() returns only after fread fails at the end of the generator's output, so the pipe
        // is closed only once the thread no longer reads it.
        thread_.join();
        pclose(pipe_);
    }

    // Empty at the end of the generator's output.
    picture_bytes next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
        // Pictures queued before the end are still handed out; only an empty queue with ended_ set
        // gives the empty result.
        if (ready_.empty())
            return {};
        picture_bytes picture = std::move(ready_.front());
        ready_.pop_front();
        // Wakes run() if it is blocked because the queue held four pictures.
        changed_.notify_all();
        return picture;
    }

    // Gives a picture's memory back for the next read.
    void recycle(picture_bytes picture)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // No notify: take_free never waits, it allocates when this list is empty.
        free_.push_back(std::move(picture));
    }

private:
    void run()
    {
        for (;;) {
            picture_bytes picture = take_free();
            // A count of 1 means a whole picture arrived; a short final read is treated as the
            // end.
            const bool read = std::fread(picture.data(), picture.size(), 1, pipe_) == 1;
            std::unique_lock<std::mutex> lock(mutex_);
            if (!read) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            // Caps read-ahead at four queued pictures, about 25 MB, plus the one being filled.
            changed_.wait(lock, [&] { return ready_.size() < 4; });
            ready_.push_back(std::move(picture));
            changed_.notify_all();
        }
    }

    // Buffers given back through recycle are reused, so after the first few frames the loop stops
    // allocating.
    picture_bytes take_free()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty())
            return picture_bytes(pictureSize);
        picture_bytes picture = std::move(free_.back());
        free_.pop_back();
        return picture;
    }

    FILE* pipe_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<picture_bytes> ready_;
    std::vector<picture_bytes> free_;
    bool ended_ = false;
    std::thread thread_;
};

// A packed RGB24 picture over bytes that stay the caller's.
class rgb_picture : public media::video_data::Impl {
public:
    // Only a reference is kept: the bytes must outlive this object and anything that reads it.
    explicit rgb_picture(const picture_bytes& bytes) : bytes_(bytes) {}

    int get_width() const override { return width; }
    int get_height() const override { return height; }
    orvane::media::orv_pixel_format_t get_pixel_format() const override { return rgb24; }
    uint8_t* get_data() const override { return const_cast<uint8_t*>(bytes_.data()); }
    int get_data_size() const override { return int(bytes_.size()); }
    int get_planes_count() const override { return 1; }
    uint8_t* get_plane(int plane) const override { return plane == 0 ? get_data() : nullptr; }
    // Rows are packed with no padding, so the stride is 1920 × 3 = 5760 bytes.
    int get_line_size(int plane) const override { return plane == 0 ? width * 3 : 0; }

private:
    const picture_bytes& bytes_;
};

class rgb_frame : public media::video_data {
public:
    explicit rgb_frame(const picture_bytes& bytes) : video_data(new rgb_picture(bytes)) {}
};

void encodeOurs(const std::string& path)
{
    auto videoSettings = media_settings::create(media::keys::kVideoCodec, "libx264");
    videoSettings->set_param("width", width)
        ->set_param("height", height)
        ->set_param(media::keys::kVideoFrameRate, fps)
        ->set_param(media::keys::kFFmpegVideoPreset, x264Preset)
        ->set_param(media::keys::kFFmpegVideoCrf, x264Crf);
    auto video = media::video_encoder_creator::create("orvane/ffmpeg", videoSettings);
    const auto format = media::audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3);
    auto audio = media::audio_encoder_creator::create(
        "orvane/ffmpeg", format, media_settings::create(media::keys::kAudioCodec, "aac"));
    auto convert = media::picture_convert_creator::create(width, height, rgb24, width, height, 0, bilinear);
    // The muxer receives both encoders' private data, so the encoders must be created before it.
    media::encode_road road(video, audio, media::media_muxer_creator::create("ffmpeg/mp4", path,
                                           {video->get_private_data(), audio->get_private_data()}));
    // The road is opened before any frame is sent, and it is closed only after both streams have
    // ended.
    road.open();

    picture_reader reader;
    // 1000 / 25 gives 40 ms per frame.
    const double frameMs = 1000 / fps;
    for (int k = 0; k < frames; ++k) {
        picture_bytes picture = reader.next();
        if (picture.empty())
            break;
        // The conversion runs before recycle, because rgb_frame reads the picture's bytes through
        // a reference.
        const auto yuv = convert->convert(boost::make_shared<rgb_frame>(picture));
        reader.recycle(std::move(picture));
        // Frame k starts at k × 40 ms and lasts 40 ms, so frame 299 starts at 11,960 ms.
        road.send_video(boost::make_shared<media::video_data_timed>(media::video_data_timed{yuv, frameMs, k * frameMs}));
        // 40 ms of a 440 Hz tone per frame makes 12 s over 300 frames, matching the peer's sine
        // input.
        road.send_audio(media::audio_data::create_sin(format, frameMs, 440, 0.5));
    }
    // Both streams are ended before close, so the encoders can drain into the muxer first.
    road.end_video();
    road.end_audio();
    road.close();
}

// What the two files must share: the codecs, the picture size and the
// number of pictures.
std::string streamsOf(const std::string& path)
{
    // The first probe reads the video's codec, size and counted frames (-count_frames decodes the
    // whole stream to count them); the second reads only the audio codec.
    return framory::bench::peerOutput("ffprobe -v error -count_frames -show_entries "
                                      "stream=codec_name,width,height,nb_read_frames:stream_tags= "
                                      "-select_streams v -of compact " + path +
                                      " && ffprobe -v error -show_entries stream=codec_name -select_streams a "
                                      "-of compact " + path);
}

} // namespace

int main()
{
    const auto dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("encode-bench-%%%%%%");
    boost::filesystem::create_directories(dir);
    const std::string ours = (dir / "ours.mp4").string();
    const std::string peer = (dir / "peer.mp4").string();

    // Only the encoding is timed here; the two outputs are compared after all timed runs.
    const auto timings = framory::bench::bestOfAlternating(
        [&] { encodeOurs(ours); },
        [&] {
            // The peer reads the same generator through a pipe and makes its own 12 s sine;
            // -shortest ends the file at the shorter of the two streams.
            framory::bench::timePeer(
                generator + " | ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 1920x1080 -r 25 -i - " +
                "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=12 -ac 2 " +
                "-sws_flags bilinear -pix_fmt yuv420p -c:v libx264 -preset " + x264Preset + " -crf " + x264Crf +
                " -c:a aac -shortest " + peer);
        });
    // A side that produced fewer frames or other codecs stops the bench here, before any ratio is
    // reported.
    framory::bench::requireSame("streams", streamsOf(ours), streamsOf(peer));
    boost::filesystem::remove_all(dir);
    framory::bench::report("encode", timings.ours, timings.peer);
    return 0;
}
