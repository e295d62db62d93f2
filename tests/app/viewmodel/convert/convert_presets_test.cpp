// Each of the twelve presets the export settings can choose renders a short
// real slideshow through the view model into a file ffprobe accepts as asked.
// The renders run side by side in one event loop.

#include "support/qt/editor_fixtures.h"

#include "orvane/media/media_source.h"

#include "support/produce_fixtures.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using ViewModel::Convert;

namespace {

// A choice in the export settings' lists and what the render must give.
struct PresetCase {
    // The format and quality positions are set on the settings lists; the preset name must follow
    // from them.
    int format;   // position in the format list
    int quality;  // position in the quality list
    const char* preset;
    // The format name reported by ffprobe; for MP4-family files this is the long comma-separated
    // list held in mp4.
    const char* container; // as ffprobe names it
    const char* video;
    const char* audio;
};

constexpr const char* mp4 = "mov,mp4,m4a,3gp,3g2,mj2";
// Twelve entries. Format positions 0 to 6 are each paired with one quality position; tube-high
// uses format 5 rather than 4.
const PresetCase presets[] = {
    {0, 0, "windows-low", "avi", "h264", "mp3"},      {0, 1, "windows-medium", "avi", "h264", "mp3"},
    {0, 2, "windows-high", "avi", "h264", "mp3"},     {1, 0, "mac-low", mp4, "h264", "aac"},
    {1, 1, "mac-medium", mp4, "h264", "aac"},         {1, 2, "mac-high", mp4, "h264", "aac"},
    {4, 0, "tube-low", mp4, "h264", "aac"},           {4, 1, "tube-medium", mp4, "h264", "aac"},
    {5, 2, "tube-high", mp4, "h264", "aac"},          {3, 1, "ipad2021", mp4, "h264", "aac"},
    {6, 1, "mac-4k", mp4, "h264", "aac"},             {2, 1, "iphone2021vertical", mp4, "h264", "aac"},
};

// ffprobe JSON may give a number as a string, for example "2.000000"; both forms come back as a
// double.
double number(const nlohmann::json& value)
{
    return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

class RenderPresets : public framory::test::RenderEnv {};

TEST_F(RenderPresets, EveryReachablePresetRendersAFileThatFfprobeAccepts)
{
    // c points into the static presets array, so it stays valid; each run owns its editor copy and
    // its model.
    struct Run {
        const PresetCase* c;
        framory::test::Editor editor;
        std::unique_ptr<Convert> model;
        QString hint;
    };
    std::vector<Run> runs;
    for (const PresetCase& c : presets) {
        auto e = editor();
        e.settings->formatVideoList()->setIndex(c.format);
        e.settings->qualityVideoList()->setIndex(c.quality);
        // The slideshow is named after its preset, so each output file is named after the preset
        // (checked below).
        e.settings->setSlideshowName(c.preset);
        EXPECT_EQ(e.settings->preset(), c.preset);
        auto model = e.convert();
        // The quality hint is kept now; its size is compared with the rendered video later.
        runs.push_back({&c, e, std::move(model), e.settings->qualityHint()});
    }
    QElapsedTimer clock;
    clock.start();
    // All twelve start before any waiting, so they share one event loop and render side by side.
    for (auto& run : runs)
        run.model->start();
    // Waits until no model is still converting, for at most 1,200,000 ms. Any state other than
    // ConvertState counts as ended.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& run : runs)
            if (run.model->state() == Convert::ConvertState)
                return false;
        return true;
    }, 1200000));
    std::cout << "twelve preset renders side by side: " << clock.elapsed() << " ms\n";

    // Applied to the hint, e.g. a hint containing "1280x720" yields width 1280 and height 720.
    const QRegularExpression size("(\\d+)x(\\d+)");
    for (const auto& run : runs) {
        const PresetCase& c = *run.c;
        SCOPED_TRACE(c.preset);
        ASSERT_EQ(run.model->state(), Convert::DoneState);
        const std::string path = run.model->outputPath().toStdString();
        EXPECT_EQ(path, dir.file(std::string("out/") + c.preset) + run.editor.settings->fileExtention().toStdString());
        const auto probed = framory::test::probe(path);
        EXPECT_EQ(probed["format"]["format_name"], c.container);
        const auto video = framory::test::stream_of(probed, "video");
        const auto audio = framory::test::stream_of(probed, "audio");
        ASSERT_TRUE(video.is_object() && audio.is_object());
        EXPECT_EQ(video["codec_name"], c.video);
        EXPECT_EQ(audio["codec_name"], c.audio);
        // The size the settings promise.
        const auto promised = size.match(run.hint);
        ASSERT_TRUE(promised.hasMatch()) << run.hint.toStdString();
        EXPECT_EQ(video["width"], promised.captured(1).toInt());
        EXPECT_EQ(video["height"], promised.captured(2).toInt());
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        // The source duration is in milliseconds, converted to seconds. The video stream's
        // duration is used if present, otherwise the container's, within 0.04 s.
        const double expected = run.editor.slideshow->get_slideshow_source()->video()->get_duration() / 1000.0;
        EXPECT_NEAR(number(video.contains("duration") ? video["duration"] : probed["format"]["duration"]), expected,
                    0.04);
        // Decoding the whole file must produce no error text.
        EXPECT_EQ(framory::test::decode_errors(path), "");
    }
}

} // namespace
