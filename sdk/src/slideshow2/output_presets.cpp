// apply_preset and the preset table.

#include "slideshow2/output_presets.h"

#include "slideshow2/produce_errors.h"

#include "orvane/cpu_count.h"
#include "orvane/slideshow2/settings_keys.h"

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <iterator>

namespace orvane::media::slideshow2 {

namespace {

// x264 rate and conformance options: a crf value plus profile and level strings, passed on as
// given.
struct x264_options {
    double crf;
    const char* profile;
    const char* level;
};

// One output preset row: its id, its name, the codecs, the container and the frame height.
struct preset {
    int id;
    const char* name;
    const char* video_codec;
    const char* audio_codec;
    const char* container;
    unsigned frame_height;
    const char* frame_aspect;      // null: the slideshow's own aspect stays
    const x264_options* x264;      // null: no crf, profile or level
};

constexpr x264_options baseline_21{18, "baseline", "21"};
constexpr x264_options main_30{18, "main", "30"};
constexpr x264_options main_31{18, "main", "31"};
constexpr x264_options main_41{18, "main", "41"};
constexpr x264_options high_41{18, "high", "41"};
constexpr x264_options high_51{18, "high", "51"};
constexpr x264_options main_41_crf20{20, "main", "41"};

// Searched in this order; "windows-simple" (17) stands before "default" (16).
constexpr preset presets[] = {
    {1, "iphone", "libx264", "aac", "ipod", 320, "3/2", &baseline_21},
    {2, "iphone4", "libx264", "aac", "ipod", 640, "3/2", &main_31},
    {3, "iphone5", "libx264", "aac", "ipod", 640, "71/40", &main_31},
    {4, "ipad", "libx264", "aac", "ipod", 768, "4/3", &main_41},
    {5, "ipad3", "libx264", "aac", "ipod", 1080, "4/3", &high_41},
    {6, "windows-low", "libx264", "libmp3lame", "avi", 480, nullptr, &main_41_crf20},
    {7, "windows-medium", "libx264", "libmp3lame", "avi", 720, nullptr, &main_41_crf20},
    {8, "windows-high", "libx264", "libmp3lame", "avi", 1080, nullptr, &main_41_crf20},
    {9, "mac-low", "libx264", "aac", "mp4", 480, nullptr, &main_31},
    {10, "mac-medium", "libx264", "aac", "mp4", 720, nullptr, &main_41},
    {11, "mac-high", "libx264", "aac", "mp4", 1080, nullptr, &high_41},
    {12, "tube-low", "libx264", "aac", "mp4", 480, nullptr, &main_30},
    {13, "tube-medium", "libx264", "aac", "mp4", 720, nullptr, &main_31},
    {14, "tube-high", "libx264", "aac", "mp4", 1080, nullptr, &high_41},
    {15, "mpeg", "mpeg2video", "mp2", "dvd", 480, nullptr, nullptr},
    {17, "windows-simple", "libx264", "libmp3lame", "avi", 180, nullptr, nullptr},
    {16, "default", "libx264", "aac", "mp4", 480, nullptr, &main_31},
    {18, "mac-4k", "libx264", "aac", "mp4", 2160, "16/9", &high_51},
    {19, "iphone8", "libx264", "aac", "ipod", 720, "16/9", &main_41},
    {20, "iphoneX", "libx264", "aac", "ipod", 720, "2/1", &main_41},
    {21, "ipad2019", "libx264", "aac", "ipod", 810, "4/3", &main_41},
    {22, "iphone2021", "libx264", "aac", "ipod", 720, "2/1", &main_41},
    {23, "ipad2021", "libx264", "aac", "ipod", 1080, "4/3", &main_41},
    {24, "iphone2021vertical", "libx264", "aac", "ipod", 1920, "1/2", &main_41},
};

// Ids that apply_preset treats specially: these two rows are found by id, not by name.
constexpr int windows_simple_id = 17;
constexpr int mpeg_id = 15;

// The audio bitrate for every preset except mpeg.
constexpr int audio_bitrate = 360000;
// The mp2 encoder refuses 360000 bit/s (not one of its MPEG-1 layer II rates).
constexpr int mpeg_audio_bitrate = 384000;

} // namespace

// Searches the table linearly for an exact name match, so the first row with that name wins. An
// unknown name throws error_invalid_preset before any key is written, leaving `settings`
// untouched. On success, `settings` is changed in place and the same pointer is returned.
media_settings_ptr apply_preset(const std::string& name, media_settings_ptr settings)
{
    const auto found = std::find_if(std::begin(presets), std::end(presets),
                                    [&](const preset& p) { return name == p.name; });
    if (found == std::end(presets))
        BOOST_THROW_EXCEPTION(error_invalid_preset());
    const preset& p = *found;

    // The CPUs this process may run on: a render confined to two cores should
    // not start an encoder thread for every core of the machine.
    settings->set_param<unsigned>(media::keys::kFFmpegVideoThreads, available_cpu_count());
    // For mpeg and windows-simple, crf, profile and level are not written, so any values already
    // in `settings` stay.
    if (p.x264) {
        settings->set_param<double>(media::keys::kFFmpegVideoCrf, p.x264->crf);
        settings->set_param(media::keys::kFFmpegVideoProfile, p.x264->profile);
        settings->set_param(media::keys::kFFmpegVideoLevel, p.x264->level);
    }
    if (p.id == windows_simple_id) {
        // Only windows-simple writes the video flags and picture quality keys.
        settings->set_param<int>(media::keys::kFFmpegVideoFlags, 2);
        settings->set_param<int>(media::keys::kPictureQuality, 590);
    }
    // Every preset renders at 25 frames per second.
    settings->set_param<double>(keys::kVideoFrameRate, 25);
    settings->set_param<unsigned>(keys::kFrameHeight, p.frame_height);
    settings->set_param(media::keys::kVideoCodec, p.video_codec);
    settings->set_param(media::keys::kAudioCodec, p.audio_codec);
    // mpeg gets 384000 bit/s; every other preset gets 360000.
    settings->set_param<int>(media::keys::kAudioBitrate, p.id == mpeg_id ? mpeg_audio_bitrate : audio_bitrate);
    // The container name is prefixed with "ffmpeg/": for example, "mp4" becomes "ffmpeg/mp4".
    settings->set_param(media::keys::kMediaFormat, std::string("ffmpeg/") + p.container);
    // Presets without an aspect leave the existing frame aspect key as it was.
    if (p.frame_aspect)
        settings->set_param(keys::kFrameAspect, p.frame_aspect);
    return settings;
}

} // namespace orvane::media::slideshow2
