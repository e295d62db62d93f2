#pragma once
// Shared pieces of the slideshow tests: photos made with the real tools, the
// face cascade, a slideshow whose renderer hooks only record, and waiting on
// completions from worker threads with a generous deadline.

#include "slideshow2/ORVCommonSlideImpl.h"
#include "slideshow2/ORVCommonSlideshowSettings.h"
#include "support/jpeg_fixtures.h"
#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include "orvane/slideshow2/slideshow.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace framory::test::slideshow {

namespace ss = orvane::media::slideshow2;

constexpr std::chrono::seconds deadline{60};

inline std::string cascadeXml()
{
    const std::string xml = readFile(FRAMORY_FACE_CASCADE);
    EXPECT_FALSE(xml.empty()) << "face cascade missing: " << FRAMORY_FACE_CASCADE;
    return xml;
}

// Real photos with faces, from OpenCV's sample data (package opencv-doc).
constexpr char samplesDir[] = "/usr/share/doc/opencv-doc/examples/data/";

// basketball1.png (one man facing the camera on the left) as a JPEG in `dir`.
inline std::string basketballJpeg(const TempDir& dir)
{
    const std::string out = dir.file("basketball.jpg");
    const ProcessResult made = runProcess({"ffmpeg", "-v", "error", "-y", "-i",
                                           std::string(samplesDir) + "basketball1.png", "-q:v", "2", out});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return out;
}

inline std::string messiJpeg() { return std::string(samplesDir) + "messi5.jpg"; }

// A photo without faces: cjpeg of a colour gradient.
inline std::string plainJpeg(const TempDir& dir, int width, int height, const std::string& name = "plain.jpg")
{
    const std::string path = dir.file(name);
    image::makeJpeg(boost::gil::const_view(image::pattern(width, height)), path);
    return path;
}

// Counts calls from any thread and lets a test wait for a number of them.
class Latch {
public:
    void arrive()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return count_ >= count; });
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// A gate a worker waits at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, deadline, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Waits until a token captured by queued work is released (the work ran or
// was dropped), so "never called" is checked after the fact, not after a sleep.
inline bool waitReleased(const std::shared_ptr<int>& token)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (token.use_count() > 1) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));   // polls the condition
    }
    return true;
}

// The settings layer over a slide list of common_slides, with hooks that
// record "F" (video format) and "T" (timeline) in call order.
class RecordingSlideshow : public ss::common_slideshow_settings_impl {
public:
    explicit RecordingSlideshow(ss::slideshow_context_ptr context = {})
        : common_slideshow_settings_impl([this] { return boost::make_shared<ss::common_slide>(context_); }),
          context_(std::move(context))
    {
        if (context_)
            context_->settings = settings_ptr();
    }

    boost::shared_ptr<orvane::media::av_source> get_slideshow_source() override { return {}; }
    void set_audio(boost::shared_ptr<orvane::media::audio_track>) override {}
    void output_enabled(bool) override {}
    void require_photos(bool) override {}
    void on_change_timeline() override { record('T'); }
    void on_change_video_format() override { record('F'); }

    std::size_t get_slides_count() const override
    {
        const int limit = settings().limit_slides;
        const std::size_t all = get_all_slides_count();
        return limit > 0 && static_cast<std::size_t>(limit) < all ? static_cast<std::size_t>(limit) : all;
    }

    std::string hooks() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hooks_;
    }

    // Run inside the next hooks, with the locks apply_settings holds.
    std::function<void(char)> onHook;
    using common_slideshow_settings_impl::timeline_mutex;

private:
    void record(char hook)
    {
        if (onHook)
            onHook(hook);
        std::lock_guard<std::mutex> lock(mutex_);
        hooks_ += hook;
    }

    ss::slideshow_context_ptr context_;
    mutable std::mutex mutex_;
    std::string hooks_;
};

// The public facade over a RecordingSlideshow.
class TestSlideshow : public ss::slideshow {
public:
    explicit TestSlideshow(RecordingSlideshow* impl) : slideshow(impl) {}
    RecordingSlideshow& recording() const { return *static_cast<RecordingSlideshow*>(get_impl()); }
};

inline boost::shared_ptr<TestSlideshow> makeSlideshow(ss::slideshow_context_ptr context = {})
{
    return boost::make_shared<TestSlideshow>(new RecordingSlideshow(std::move(context)));
}

} // namespace framory::test::slideshow
