// Every output preset renders a short real slideshow (three photos with
// pan-and-zoom and cross-fades, a sine soundtrack) through the renderer into
// a file that ffprobe and ffmpeg's decoder accept as asked. Composing frames
// under the sanitizers costs far more than encoding them: the slideshow is
// 1.2 s, 30 frames, at each preset's own frame size.

#include "support/produce_fixtures.h"
#include "support/slideshow_render_fixtures.h"

#include "orvane/media/audio_track.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_produce.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace slideshow2 = orvane::media::slideshow2;
using framory::test::TempDir;
using orvane::media_settings;
using slideshow2::slideshow_produce;

namespace {

constexpr double slide_s = 0.4;
constexpr double transition_s = 0.2;
constexpr double duration_s = 3 * slide_s;
constexpr double frame_s = 0.04;   // 25 frames per second

struct preset_render {
    const char* name;
    const char* extension;
    const char* format;   // as ffprobe names the container
    const char* video;
    const char* audio;
    int width;            // presets without an aspect keep the slideshow's 16/9
    int height;
};

void PrintTo(const preset_render& c, std::ostream* os) { *os << c.name; }

class PresetRender : public testing::TestWithParam<preset_render> {};

// A JPEG of ffmpeg's test picture at `second`: smooth, so that x264 spends
// little on it under the sanitizers.
std::string photo(const TempDir& dir, const std::string& name, const char* size, int second)
{
    const std::string path = dir.file(name);
    const auto made = framory::test::runProcess(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", std::string("testsrc2=rate=1:size=") + size, "-ss", std::to_string(second), "-frames:v", "1", "-q:v", "3", "-y", path});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return path;
}

// Three slides of 0.4 s with 0.2 s cross-fades and pan-and-zoom, in 16/9,
// over the sine track: 1.2 s.
orvane::media::slideshow2::slideshow_ptr three_slides(const TempDir& dir)
{
    auto show = framory::test::new_slideshow();
    show->apply_settings(framory::test::settings_of({{"frame-aspect", "16/9"},
                                                     {"slide-duration", "0.4"},        // slide_s
                                                     {"transition-duration", "0.2"},   // transition_s
                                                     {"ken-burns", "1"},
                                                     {"face-detect", "0"}}));
    const std::string photos[] = {photo(dir, "landscape.jpg", "2400x1800", 1), photo(dir, "wide.jpg", "2400x1600", 5),
                                  photo(dir, "portrait.jpg", "1200x1800", 9)};
    for (const auto& path : photos)
        EXPECT_EQ(framory::test::open_and_wait(*show->add_slide(), path), slideshow2::slide::open_ok) << path;
    show->set_audio(orvane::media::audio_track_create::open_audio(framory::test::makeSineFile(dir).c_str(), nullptr,
                                                                   false));
    return show;
}

double number(const nlohmann::json& value)
{
    return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

double ratio(const std::string& text)
{
    const auto colon = text.find(':');
    return std::stod(text.substr(0, colon)) / std::stod(text.substr(colon + 1));
}

TEST_P(PresetRender, PassesFfprobe)
{
    const preset_render& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(std::string("Trip.") + c.extension);
    framory::test::render_record record;
    auto producer = slideshow2::slideshow_produce_creator::create(three_slides(dir), path,
                                                                  media_settings::create("produce-preset", c.name));
    producer->produce({}, record.on_finish());
    ASSERT_TRUE(record.wait_finish());
    ASSERT_EQ(record.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_done});

    // Checked before the producer goes: the file is complete at the finish.
    const auto probed = framory::test::probe(path);
    EXPECT_EQ(probed["format"]["format_name"], c.format);
    const auto video = framory::test::stream_of(probed, "video");
    const auto audio = framory::test::stream_of(probed, "audio");
    ASSERT_TRUE(video.is_object() && audio.is_object());
    EXPECT_EQ(video["codec_name"], c.video);
    EXPECT_EQ(audio["codec_name"], c.audio);
    EXPECT_EQ(video["width"], c.width);
    EXPECT_EQ(video["height"], c.height);
    // Square pixels: the picture shows at the frame's own proportions.
    if (video.contains("display_aspect_ratio"))
        EXPECT_NEAR(ratio(video["display_aspect_ratio"]), double(c.width) / c.height, 0.01 * c.width / c.height);
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    // MPEG program streams give no stream durations: the container's is the video's.
    const double video_duration = number(video.contains("duration") ? video["duration"] : probed["format"]["duration"]);
    EXPECT_NEAR(video_duration, duration_s, frame_s);
    // The slideshow's sound fades out to its end at 0.2 transitions before the
    // video's, give or take the encoder's padding of its last frame and, in
    // avi (which cannot mark it), mp3's start-up delay: ffmpeg's own avi
    // files of 12 s of mp3 last 12.12 s.
    if (audio.contains("duration"))
        EXPECT_NEAR(number(audio["duration"]), duration_s - 0.2 * transition_s, 0.13);
    EXPECT_EQ(framory::test::decode_errors(path), "");
}

INSTANTIATE_TEST_SUITE_P(
    AllPresets, PresetRender,
    testing::Values(preset_render{"iphone", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 480, 320},
                    preset_render{"iphone4", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 960, 640},
                    preset_render{"iphone5", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1136, 640},
                    preset_render{"ipad", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1024, 768},
                    preset_render{"ipad3", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1440, 1080},
                    preset_render{"windows-low", "avi", "avi", "h264", "mp3", 852, 480},
                    preset_render{"windows-medium", "avi", "avi", "h264", "mp3", 1280, 720},
                    preset_render{"windows-high", "avi", "avi", "h264", "mp3", 1920, 1080},
                    preset_render{"mac-low", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 852, 480},
                    preset_render{"mac-medium", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1280, 720},
                    preset_render{"mac-high", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1920, 1080},
                    preset_render{"tube-low", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 852, 480},
                    preset_render{"tube-medium", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1280, 720},
                    preset_render{"tube-high", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1920, 1080},
                    preset_render{"mpeg", "mpg", "mpeg", "mpeg2video", "mp2", 852, 480},
                    preset_render{"windows-simple", "avi", "avi", "h264", "mp3", 320, 180},
                    preset_render{"default", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 852, 480},
                    preset_render{"mac-4k", "mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 3840, 2160},
                    preset_render{"iphone8", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1280, 720},
                    preset_render{"iphoneX", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1440, 720},
                    preset_render{"ipad2019", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1080, 810},
                    preset_render{"iphone2021", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1440, 720},
                    preset_render{"ipad2021", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 1440, 1080},
                    preset_render{"iphone2021vertical", "m4v", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 960, 1920}),
    [](const testing::TestParamInfo<preset_render>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
