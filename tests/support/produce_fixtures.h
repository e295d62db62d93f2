#pragma once
// What the producer tests share: a sine soundtrack made by the ffmpeg CLI,
// a recorder of the producer's callbacks that tests wait on, and ffprobe's
// view of a rendered file.

#include "orvane/media/video_data.h"
#include "orvane/slideshow2/slideshow_produce.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace framory::test {

using orvane::media::slideshow2::slideshow_produce;

// 20 s of a 440 Hz sine, 44100 Hz stereo.
inline std::string makeSineFile(const TempDir& dir)
{
    const std::string path = dir.file("sine.wav");
    const auto made = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                                  "-ac", "2", "-ar", "44100", "-y", path});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return path;
}

// Records the callbacks of one render; tests wait on the finish.
class render_record {
public:
    struct progress {
        double percent;
        orvane::media::video_data_ptr preview;
    };

    slideshow_produce::OnProgress on_progress()
    {
        return [this](double percent, orvane::media::video_data_ptr preview) {
            std::lock_guard<std::mutex> lock(mutex_);
            progress_.push_back({percent, preview});
            changed_.notify_all();
        };
    }
    slideshow_produce::OnFinish on_finish()
    {
        return [this](slideshow_produce::Result result) { finished(result); };
    }
    void finished(slideshow_produce::Result result)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(result);
        changed_.notify_all();
    }

    // False when the render has not finished within the deadline (a 4K
    // render under the sanitizers takes minutes on two cores).
    bool wait_finish(std::chrono::seconds deadline = std::chrono::seconds(1200))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [this] { return !results_.empty(); });
    }
    bool wait_progress(std::chrono::seconds deadline = std::chrono::seconds(300))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [this] { return !progress_.empty() || !results_.empty(); });
    }

    std::vector<slideshow_produce::Result> results() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return results_;
    }
    std::vector<progress> progress_calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return progress_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<progress> progress_;
    std::vector<slideshow_produce::Result> results_;
};

// ffprobe's streams and format of a file as JSON.
inline nlohmann::json probe(const std::string& path)
{
    const auto out = runProcess({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path});
    EXPECT_EQ(out.exitCode, 0) << out.errors;
    return out.exitCode == 0 ? nlohmann::json::parse(out.output) : nlohmann::json::object();
}

// The first stream of a type ("video", "audio"); null when there is none.
inline nlohmann::json stream_of(const nlohmann::json& probed, const std::string& type)
{
    for (const auto& s : probed.value("streams", nlohmann::json::array()))
        if (s.value("codec_type", "") == type)
            return s;
    return nullptr;
}

// ffmpeg's complaints while decoding every packet; empty for a clean file.
inline std::string decode_errors(const std::string& path)
{
    const auto out = runProcess({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    return out.exitCode == 0 ? out.errors : "exit " + std::to_string(out.exitCode) + ": " + out.errors;
}

inline std::vector<std::string> files_in(const boost::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : boost::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace framory::test
