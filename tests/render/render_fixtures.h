/*
 * Builds what the render view-model tests share: a slideshow of ffmpeg-made photos over a sine
 * mp3, fixed render inputs, and a wait that keeps the Qt event loop turning. shortSlideshow calls
 * makeFile for each photo and for the audio, and blocks on each photo's open callback before
 * adding the next, so the show it returns is filled. Tests pair that show with FixedInputs in a
 * Convert model, start it and poll its state through waitUntil.
 */
#pragma once
// What the render view-model tests share: a short real slideshow (photos of
// ffmpeg's test picture, a sine mp3), fixed render inputs, and waiting on a
// view model's state with the event loop running.

#include "ViewModel/Convert.h"
#include "ViewModel/RenderInputs.h"

#include "support/run_process.h"
#include "support/temp_dir.h"

#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace framory::test {

// Render inputs held as plain fields that a test sets before handing them to a model; each
// override returns its field unchanged.
struct FixedInputs : ViewModel::RenderInputs {
    QString presetName = "mac-medium";
    QString folder;
    QString name = "Trip";
    QString extension = ".mp4";
    bool sound = false;
    QString firstPhoto;

    QString preset() const override { return presetName; }
    QString outputFolder() const override { return folder; }
    QString slideshowName() const override { return name; }
    QString fileExtention() const override { return extension; }
    bool soundEnabled() const override { return sound; }
    QString firstPhotoId() const override { return firstPhoto; }
};

// Runs the event loop until `done` holds; false after the deadline.
inline bool waitUntil(const std::function<bool()>& done, int deadlineMs = 600000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Blocks for events for at most 50 ms at a time, so done() is checked again at least that
        // often even when nothing arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline std::string makeFile(const std::vector<std::string>& ffmpegArguments, const std::string& path)
{
    // "-v error" limits ffmpeg's output to errors. "-y" overwrites an existing file, and the path
    // comes last as the output.
    std::vector<std::string> command{"ffmpeg", "-v", "error"};
    command.insert(command.end(), ffmpegArguments.begin(), ffmpegArguments.end());
    command.insert(command.end(), {"-y", path});
    const auto made = runProcess(command);
    // A failing ffmpeg marks the test failed, but the path is returned all the same.
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return path;
}

// Three photos of `slideSeconds` each, with cross-fades of a fifth of that,
// over a sine mp3, in the frame aspect given ("16/9").
inline orvane::media::slideshow2::slideshow_ptr shortSlideshow(const TempDir& dir, const char* aspect,
                                                               const char* slideSeconds = "0.5",
                                                               int photos = 3)
{
    namespace show2 = orvane::media::slideshow2;
    auto settings = orvane::media_settings::create();
    settings->set_param("hardware-concurrency", "2");
    auto show = show2::slideshow_create::create(settings);
    // Timing goes into a second settings object applied to the show, separate from the creation
    // settings above.
    auto timing = orvane::media_settings::create();
    timing->set_param("frame-aspect", aspect);
    timing->set_param("slide-duration", slideSeconds);
    // The transition is a fifth of a slide, so "0.5" gives "0.100000".
    timing->set_param("transition-duration", std::to_string(std::stod(slideSeconds) / 5));
    timing->set_param("ken-burns", "0");
    timing->set_param("face-detect", "0");
    show->apply_settings(timing);
    for (int i = 0; i < photos; ++i) {
        // Photo i is the frame at second i of a 1-fps test pattern, so no two photos are the same
        // frame.
        const std::string path = makeFile({"-f", "lavfi", "-i", "testsrc2=rate=1:size=320x240", "-ss",
                                           std::to_string(i), "-frames:v", "1", "-q:v", "3"},
                                          dir.file("photo" + std::to_string(i) + ".jpg"));
        // The mutex and condition variable let this loop block until open_photo's callback stores
        // its result. result starts at -1, so only a stored value ≥ 0 ends the wait.
        std::mutex mutex;
        std::condition_variable opened;
        int result = -1;
        show->add_slide()->open_photo(path, nullptr,
                                      [&](show2::slide::OpenResult r) {
                                          std::lock_guard<std::mutex> lock(mutex);
                                          result = r;
                                          opened.notify_all();
                                      },
                                      "");
        std::unique_lock<std::mutex> lock(mutex);
        // Waits at most 60 s per photo; a timeout fails this check, and the next check then sees
        // -1.
        EXPECT_TRUE(opened.wait_for(lock, std::chrono::seconds(60), [&] { return result >= 0; }));
        EXPECT_EQ(result, show2::slide::open_ok);
    }
    const std::string sine = dir.file("sine.mp3");
    // Ten seconds of 440 Hz stereo at 44.1 kHz, well past the 1.5 s that three default slides
    // take.
    static_cast<void>(makeFile({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-ac", "2", "-ar", "44100"},
                               sine));
    show->set_audio(orvane::media::audio_track_create::open_audio(sine.c_str(), nullptr, false));
    return show;
}

} // namespace framory::test
