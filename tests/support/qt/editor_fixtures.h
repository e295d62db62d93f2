#pragma once
// What the render view-model tests share: the editor's view models over a
// short real slideshow (photos of ffmpeg's test picture added through the
// storyboard, a sine mp3), settings in a temporary home, and waiting on the
// event loop.

#include "ViewModel/Convert.h"
#include "ViewModel/Settings.h"
#include "ViewModel/Storyboard.h"

#include "support/qt/view_model_fixtures.h"

#include "Base/Qml/ImageProvider.h"

#include "support/run_process.h"
#include "support/temp_dir.h"

#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <QSettings>
#include <QTest>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace framory::test {

inline std::string makeFile(const std::vector<std::string>& ffmpegArguments, const std::string& path)
{
    std::vector<std::string> command{"ffmpeg", "-v", "error"};
    command.insert(command.end(), ffmpegArguments.begin(), ffmpegArguments.end());
    command.insert(command.end(), {"-y", path});
    const auto made = runProcess(command);
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return path;
}

// One slideshow with the view models the render reads.
struct Editor {
    orvane::media::slideshow2::slideshow_ptr slideshow;
    QSharedPointer<Base::Qml::ImageProvider> provider;
    QSharedPointer<ViewModel::Settings> settings;
    QSharedPointer<ViewModel::Storyboard> storyboard;

    std::unique_ptr<ViewModel::Convert> convert() const
    {
        return std::make_unique<ViewModel::Convert>(slideshow, storyboard, settings, provider);
    }
};

class RenderEnv : public ViewModelEnv {
protected:
    // `photos` slides of `slideSeconds` each with cross-fades of a fifth of
    // that, over a sine mp3, saved as "Trip" into <temp>/out in "Mac OS",
    // "Medium", "16 : 9".
    Editor editor(double slideSeconds = 0.5, int photos = 3)
    {
        Editor e;
        e.slideshow = orvane::media::slideshow2::slideshow_create::create(
            orvane::media_settings::create("hardware-concurrency", "2"));
        e.provider = QSharedPointer<Base::Qml::ImageProvider>::create(Qt::KeepAspectRatio);
        e.settings = QSharedPointer<ViewModel::Settings>::create(e.slideshow, nullptr);
        configure(*e.settings, slideSeconds);
        e.settings->setSlideshowName("Trip");
        // Each editor starts from an empty storyboard, not the one an earlier editor stored.
        QSettings().remove("Storyboard");
        e.storyboard = QSharedPointer<ViewModel::Storyboard>::create(e.slideshow, e.provider);
        addPhotos(*e.storyboard, photos);
        EXPECT_EQ(int(e.slideshow->get_slides_count()), photos);
        e.slideshow->set_audio(orvane::media::audio_track_create::open_audio(sine().c_str(), nullptr, false));
        return e;
    }

    // Slides of `slideSeconds` with cross-fades of a fifth of that, no
    // pan-and-zoom, in "Mac OS", "Medium", "16 : 9", saved into outFolder().
    void configure(ViewModel::Settings& settings, double slideSeconds)
    {
        settings.setSlideDuration(slideSeconds);
        settings.setTransitionDuration(slideSeconds / 5);
        settings.setUseAudioDuration(false);
        settings.setUseKenBurns(false);
        settings.setUseFaceDetection(false);
        settings.formatVideoList()->setIndex(1);
        settings.qualityVideoList()->setIndex(1);
        settings.aspectVideoList()->setIndex(0);
        settings.setOutputFolder(outFolder());
        settings.apply();
    }

    void addPhotos(ViewModel::Storyboard& storyboard, int photos)
    {
        for (int i = 0; i < photos; ++i)
            storyboard.addSlide(photo(i));
        EXPECT_TRUE(waitFor([&] { return !storyboard.loading(); }, 120000));
    }

    // Photo number `i`, a frame of ffmpeg's test picture, made once.
    QString photo(int i)
    {
        const std::string path = dir.file("photo" + std::to_string(i) + ".jpg");
        if (!boost::filesystem::exists(path))
            makeFile({"-f", "lavfi", "-i", "testsrc2=rate=1:size=320x240", "-ss", std::to_string(i), "-frames:v", "1",
                      "-q:v", "3"},
                     path);
        return QString::fromStdString(path);
    }

    QString outFolder() const { return QString::fromStdString(dir.file("out")); }

private:
    std::string sine()
    {
        const std::string path = dir.file("sine.mp3");
        if (!boost::filesystem::exists(path))
            makeFile({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-ac", "2", "-ar", "44100"}, path);
        return path;
    }
};

} // namespace framory::test
