#pragma once
// Media files made by the ffmpeg CLI when a test first asks for them, once
// per test program, in a temporary folder removed at exit. ctest runs each
// test in its own process, so a test pays only for the files it uses.

#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace framory::test {

inline const std::map<std::string, std::vector<std::string>>& mediaFixtureRecipes()
{
    static const std::map<std::string, std::vector<std::string>> recipes = {
        // 2 s of 440 Hz at full scale / 2 in several codecs.
        {"sine.wav", {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=2", "-c:a", "pcm_s16le"}},
        {"stereo.wav",
         {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=2", "-c:a", "pcm_s16le"}},
        {"sine.mp3", {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=2", "-ac", "2", "-c:a",
                      "libmp3lame", "-b:a", "96k"}},
        {"sine.m4a", {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=2", "-ac", "2", "-c:a", "aac"}},
        {"sine51.flac", {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2", "-ac", "6", "-c:a", "flac"}},
        // Video at 25 fps, key frame every 5 frames, no B-frames.
        {"video25.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", "-g", "5"}},
        // Video with B-frames: pictures come out behind their packets.
        {"bframes.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", "-bf", "2",
                         "-g", "12"}},
        {"bframes.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "libx264", "-bf",
                         "2", "-g", "12"}},
        {"wide.mkv", {"-f", "lavfi", "-i", "color=c=teal:size=1920x1080:rate=25:duration=0.04", "-c:v", "mpeg4"}},
        {"tall.mkv", {"-f", "lavfi", "-i", "color=c=teal:size=1080x1920:rate=25:duration=0.04", "-c:v", "mpeg4"}},
        // Video and 48 kHz stereo audio, 2 s.
        {"av.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                    "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2", "-ac", "2", "-c:v", "mpeg4", "-g", "5", "-c:a",
                    "aac"}},
    };
    return recipes;
}

// The path of the fixture `name` made by ffmpeg from its arguments in
// `recipes` (all but the output path), on first use.
inline std::string ffmpegFixture(const std::map<std::string, std::vector<std::string>>& recipes,
                                 const std::string& name)
{
    static TempDir folder;
    static std::map<std::string, std::string> made;
    if (auto found = made.find(name); found != made.end())
        return found->second;
    const auto& recipe = recipes.at(name);
    const std::string path = folder.file(name);
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), recipe.begin(), recipe.end());
    argv.push_back(path);
    const ProcessResult result = runProcess(argv);
    if (result.exitCode != 0)
        ADD_FAILURE() << "ffmpeg could not make " << name << ": " << result.errors;
    return made[name] = path;
}

// The path of the fixture `name`, made on first use.
inline std::string mediaFixture(const std::string& name)
{
    return ffmpegFixture(mediaFixtureRecipes(), name);
}

} // namespace framory::test
