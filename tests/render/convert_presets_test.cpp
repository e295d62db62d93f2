// Each of the twelve presets the export settings can choose renders a short
// real slideshow through the view model into a file ffprobe accepts as asked.
// The renders run side by side in one event loop.

#include "render_fixtures.h"

#include "Base/Qml/ImageProvider.h"

#include "orvane/media/media_source.h"

#include "slideshow/produce_fixtures.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using ViewModel::Convert;
using framory::test::FixedInputs;
using framory::test::TempDir;

namespace {

// One export preset with what ffprobe must report for its output: the container, implied by the
// extension, plus the codec names and the frame size.
struct PresetCase {
    const char* preset;
    const char* extension;
    const char* aspect; // the slideshow's frame aspect as the settings give it
    const char* video;
    const char* audio;
    int width;
    int height;
};

// Only two rows are not 16:9: the 4/3 tablet preset at 1440x1080 and the portrait 0.5 preset at
// 960x1920.
const PresetCase presets[] = {
    {"windows-low", ".avi", "16/9", "h264", "mp3", 852, 480},
    {"windows-medium", ".avi", "16/9", "h264", "mp3", 1280, 720},
    {"windows-high", ".avi", "16/9", "h264", "mp3", 1920, 1080},
    {"mac-low", ".mp4", "16/9", "h264", "aac", 852, 480},
    {"mac-medium", ".mp4", "16/9", "h264", "aac", 1280, 720},
    {"mac-high", ".mp4", "16/9", "h264", "aac", 1920, 1080},
    {"tube-low", ".mp4", "16/9", "h264", "aac", 852, 480},
    {"tube-medium", ".mp4", "16/9", "h264", "aac", 1280, 720},
    {"tube-high", ".mp4", "16/9", "h264", "aac", 1920, 1080},
    {"ipad2021", ".m4v", "4/3", "h264", "aac", 1440, 1080},
    {"mac-4k", ".mp4", "16/9", "h264", "aac", 3840, 2160},
    {"iphone2021vertical", ".m4v", "0.5", "h264", "aac", 960, 1920},
};

// ffprobe's JSON may give a duration either as a string such as "1.480000" or as a number; both
// become a double.
double number(const nlohmann::json& value)
{
    return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

TEST(RenderPresets, EveryReachablePresetRendersAFileThatFfprobeAccepts)
{
    TempDir dir;
    // One image provider is shared by all twelve view models.
    auto provider = QSharedPointer<Base::Qml::ImageProvider>::create(Qt::KeepAspectRatio);
    struct Run {
        const PresetCase* c;
        orvane::media::slideshow2::slideshow_ptr show;
        std::unique_ptr<Convert> model;
    };
    // Each Run keeps its slideshow alive beside its model, and the duration check below reads it.
    std::vector<Run> runs;
    for (const PresetCase& c : presets) {
        auto inputs = QSharedPointer<FixedInputs>::create();
        inputs->presetName = c.preset;
        inputs->extension = c.extension;
        inputs->name = c.preset;
        inputs->folder = QString::fromStdString(dir.file("out"));
        auto show = framory::test::shortSlideshow(dir, c.aspect);
        // &c points into the static presets array, so the pointer stays valid after the loop.
        runs.push_back({&c, show, std::make_unique<Convert>(show, inputs, provider)});
    }
    QElapsedTimer clock;
    clock.start();
    // Every render starts before any waiting, so all twelve run together in the one event loop.
    for (auto& run : runs)
        run.model->start();
    // Waits up to 20 minutes until no model is still in ConvertState. Success and failure both end
    // the wait, and the loop below tells them apart.
    ASSERT_TRUE(framory::test::waitUntil([&] {
        for (const auto& run : runs)
            if (run.model->state() == Convert::ConvertState)
                return false;
        return true;
    }, 1200000));
    std::cout << "twelve preset renders: " << clock.elapsed() << " ms\n";

    for (const auto& run : runs) {
        const PresetCase& c = *run.c;
        SCOPED_TRACE(c.preset);
        ASSERT_EQ(run.model->state(), Convert::DoneState);
        const std::string path = run.model->outputPath().toStdString();
        EXPECT_EQ(path, dir.file(std::string("out/") + c.preset + c.extension));
        const auto probed = framory::test::probe(path);
        // ffprobe gives the MP4 family, .mp4 and .m4v alike, this single format list.
        const std::string container = c.extension == std::string(".avi") ? "avi" : "mov,mp4,m4a,3gp,3g2,mj2";
        EXPECT_EQ(probed["format"]["format_name"], container);
        const auto video = framory::test::stream_of(probed, "video");
        const auto audio = framory::test::stream_of(probed, "audio");
        ASSERT_TRUE(video.is_object() && audio.is_object());
        EXPECT_EQ(video["codec_name"], c.video);
        EXPECT_EQ(audio["codec_name"], c.audio);
        EXPECT_EQ(video["width"], c.width);
        EXPECT_EQ(video["height"], c.height);
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        // The slideshow's own video duration, taken as milliseconds, becomes seconds: 1480 gives
        // 1.48. The 0.04 s tolerance is one frame at 25 fps.
        const double expected = run.show->get_slideshow_source()->video()->get_duration() / 1000.0;
        // Uses the video stream's duration when ffprobe gives one, and otherwise the container's.
        EXPECT_NEAR(number(video.contains("duration") ? video["duration"] : probed["format"]["duration"]), expected,
                    0.04);
        // An empty string means decoding the whole file reported no errors.
        EXPECT_EQ(framory::test::decode_errors(path), "");
    }
}

} // namespace
