/*
 * Checks apply_preset against a table with one row per preset. Each row lists the keys its preset
 * must leave in the settings, and the whole map is compared, so an extra or a missing key fails. A
 * second test checks that names match exactly and that a rejected name throws error_invalid_preset
 * without touching the caller's map. usable_cpus computes the thread count the presets are
 * expected to write, from this thread's CPU affinity.
 */
#include "slideshow2/output_presets.h"
#include "slideshow2/produce_errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sched.h>

using orvane::media_settings;
using orvane::media::slideshow2::apply_preset;
using orvane::media::slideshow2::error_invalid_preset;

namespace {

using key_values = std::map<std::string, std::string>;

// Copied into a sorted map, so the comparison ignores the settings' own order and a failure lists
// the keys sorted.
key_values contents(const media_settings& settings)
{
    key_values values;
    for (const auto& [key, value] : settings)
        values[key] = value;
    return values;
}

std::string usable_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs this thread may run on, which can be fewer than the machine has; the
    // expected threads value is compared against it.
    sched_getaffinity(0, sizeof(set), &set);
    return std::to_string(CPU_COUNT(&set));
}

// One preset's expected values, as strings, the way the settings store them.
struct preset_case {
    const char* name;
    const char* video;
    const char* audio;
    const char* container;
    const char* height;
    const char* aspect;   // "" = not written
    const char* crf;      // "" = no crf, profile and level
    const char* profile;
    const char* level;
};

// Lets gtest print a case by its preset name rather than as raw bytes.
void PrintTo(const preset_case& c, std::ostream* os) { *os << c.name; }

class Preset : public testing::TestWithParam<preset_case> {};

// Every key a preset writes, and nothing else, over a caller's map that
// already holds an aspect and a key of its own.
TEST_P(Preset, WritesItsKeys)
{
    const preset_case& c = GetParam();
    auto settings = media_settings::create("frame-aspect", "16/9");
    // The map already holds an aspect and the preset name, so a preset must overwrite or keep them
    // and add nothing beyond its own keys.
    settings->set_param("produce-preset", c.name);
    const auto result = apply_preset(c.name, settings);
    // apply_preset changes the map in place and hands back the same pointer.
    EXPECT_EQ(result, settings);

    key_values expected{
        {"produce-preset", c.name},
        {"ffmpeg/video/threads[int]", usable_cpus()},
        {"video-frame-rate", "25"},
        {"frame-height", c.height},
        {"frame-aspect", *c.aspect ? c.aspect : "16/9"},
        {"video-codec", c.video},
        {"audio-codec", c.audio},
        // mp2 refuses 360000 bit/s
        {"audio-bitrate", std::string(c.audio) == "mp2" ? "384000" : "360000"},
        {"media-format", std::string("ffmpeg/") + c.container},
    };
    // Only mpeg and windows-simple have no crf, so only they are expected without the three
    // ffmpeg/video keys.
    if (*c.crf) {
        expected["ffmpeg/video/crf[float]"] = c.crf;
        expected["ffmpeg/video/profile[str]"] = c.profile;
        expected["ffmpeg/video/level[str]"] = c.level;
    }
    // windows-simple is the one preset expected to write these two extra keys.
    if (std::string(c.name) == "windows-simple") {
        expected["ffmpeg/video/flags[int]"] = "2";
        expected["picture_quality"] = "590";
    }
    EXPECT_EQ(contents(*settings), expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllPresets, Preset,
    testing::Values(preset_case{"iphone", "libx264", "aac", "ipod", "320", "3/2", "18", "baseline", "21"},
                    preset_case{"iphone4", "libx264", "aac", "ipod", "640", "3/2", "18", "main", "31"},
                    preset_case{"iphone5", "libx264", "aac", "ipod", "640", "71/40", "18", "main", "31"},
                    preset_case{"ipad", "libx264", "aac", "ipod", "768", "4/3", "18", "main", "41"},
                    preset_case{"ipad3", "libx264", "aac", "ipod", "1080", "4/3", "18", "high", "41"},
                    preset_case{"windows-low", "libx264", "libmp3lame", "avi", "480", "", "20", "main", "41"},
                    preset_case{"windows-medium", "libx264", "libmp3lame", "avi", "720", "", "20", "main", "41"},
                    preset_case{"windows-high", "libx264", "libmp3lame", "avi", "1080", "", "20", "main", "41"},
                    preset_case{"mac-low", "libx264", "aac", "mp4", "480", "", "18", "main", "31"},
                    preset_case{"mac-medium", "libx264", "aac", "mp4", "720", "", "18", "main", "41"},
                    preset_case{"mac-high", "libx264", "aac", "mp4", "1080", "", "18", "high", "41"},
                    preset_case{"tube-low", "libx264", "aac", "mp4", "480", "", "18", "main", "30"},
                    preset_case{"tube-medium", "libx264", "aac", "mp4", "720", "", "18", "main", "31"},
                    preset_case{"tube-high", "libx264", "aac", "mp4", "1080", "", "18", "high", "41"},
                    preset_case{"mpeg", "mpeg2video", "mp2", "dvd", "480", "", "", "", ""},
                    preset_case{"windows-simple", "libx264", "libmp3lame", "avi", "180", "", "", "", ""},
                    preset_case{"default", "libx264", "aac", "mp4", "480", "", "18", "main", "31"},
                    preset_case{"mac-4k", "libx264", "aac", "mp4", "2160", "16/9", "18", "high", "51"},
                    preset_case{"iphone8", "libx264", "aac", "ipod", "720", "16/9", "18", "main", "41"},
                    preset_case{"iphoneX", "libx264", "aac", "ipod", "720", "2/1", "18", "main", "41"},
                    preset_case{"ipad2019", "libx264", "aac", "ipod", "810", "4/3", "18", "main", "41"},
                    preset_case{"iphone2021", "libx264", "aac", "ipod", "720", "2/1", "18", "main", "41"},
                    preset_case{"ipad2021", "libx264", "aac", "ipod", "1080", "4/3", "18", "main", "41"},
                    preset_case{"iphone2021vertical", "libx264", "aac", "ipod", "1920", "1/2", "18", "main", "41"}),
    [](const testing::TestParamInfo<preset_case>& info) {
        // Test names allow only letters, digits and underscores: "windows-low" becomes
        // windows_low.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(PresetName, MustMatchExactlyAndWritesNothingOtherwise)
{
    // Near misses: wrong case, stray spaces, an underscore for the hyphen, an empty name and an
    // unknown year.
    for (const char* name : {"Default", "default ", " iphone", "IPHONE", "", "windows_simple", "ipad2022"}) {
        auto settings = media_settings::create("frame-aspect", "4/3");
        EXPECT_THROW(apply_preset(name, settings), error_invalid_preset) << name;
        // A rejected name throws before anything is written, so the caller's map is exactly as it
        // was.
        EXPECT_EQ(contents(*settings), (key_values{{"frame-aspect", "4/3"}})) << name;
    }
    try {
        apply_preset("nope", media_settings::create());
    } catch (const error_invalid_preset& e) {
        // what() carries a fixed text.
        EXPECT_STREQ(e.what(), "invalid preset");
    }
}

} // namespace
