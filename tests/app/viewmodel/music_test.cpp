// ViewModel::Music over ffmpeg-made files: a track is installed, a file that
// is not audio is dropped and forgotten, and only the latest choice counts.
#include "ViewModel/Music.h"

#include "recording_slideshow.h"
#include "support/qt/qt_print.h"
#include "support/run_process.h"
#include "support/qt/view_model_fixtures.h"

#include <QFile>
#include <QSignalSpy>

#include <cmath>

namespace {

using ViewModel::Music;

// The dir and waitFor helpers come from the ViewModelEnv base.
class MusicTest : public framory::test::ViewModelEnv {
protected:
    // A sine tone of `seconds` as MP3.
    QString tone(const std::string& name, int seconds)
    {
        const std::string path = dir.file(name);
        // Uses ffmpeg's lavfi sine source at 440 Hz for `seconds` seconds, encoded with
        // libmp3lame; -y overwrites an earlier file. A nonzero exit fails the test with ffmpeg's
        // error text, but the path is still returned.
        const auto result = framory::test::runProcess(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=" + std::to_string(seconds), "-c:a", "libmp3lame", "-y", path});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return QString::fromStdString(path);
    }

    // Writes plain text under the given name, so opening it as audio must fail.
    QString textFile(const std::string& name)
    {
        QFile file(QString::fromStdString(dir.file(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a sound\n");
        return file.fileName();
    }

    // Reads the key under which Music keeps the chosen path; a missing or cleared key gives an
    // empty string.
    QString storedPath() const { return QSettings().value("Music/filePath").toString(); }

    // The recorded slideshow is shared by every Music made in a test, so a second Music can be
    // checked against the same record.
    boost::shared_ptr<framory::test::RecordingSlideshow> show = framory::test::RecordingSlideshow::create();
};

TEST_F(MusicTest, AudioFileBecomesTheSoundtrackAndIsReopenedNextRun)
{
    const QString path = tone("tune.mp3", 2);
    {
        Music music(show);
        EXPECT_FALSE(music.loading());
        EXPECT_EQ(show->record().audioCalls, 0);

        QSignalSpy pathChanged(&music, &Music::filePathChanged);
        music.setFilePath(path);
        // No soundtrack from the moment the path is written until it opened.
        EXPECT_TRUE(music.loading());
        EXPECT_FALSE(show->record().audio);
        EXPECT_EQ(music.fileName(), "tune.mp3");
        EXPECT_TRUE(music.clearEnabled());
        ASSERT_TRUE(waitFor([&] { return !music.loading(); }));
        ASSERT_TRUE(show->record().audio);
        // A 2-second tone should report about 2000 ms; the 100 ms tolerance covers MP3 encoder
        // padding.
        EXPECT_NEAR(show->record().audio->get_duration(), 2000, 100);
        EXPECT_EQ(storedPath(), path);

        music.setFilePath(path); // the same path: nothing happens
        EXPECT_EQ(pathChanged.count(), 1);
        EXPECT_FALSE(music.loading());
    }
    // Resetting the recorded audio means the check below sees only what the second Music installs
    // from the stored path.
    show->record().audio.reset();
    Music again(show);
    EXPECT_EQ(again.filePath(), path);
    ASSERT_TRUE(waitFor([&] { return !again.loading(); }));
    EXPECT_TRUE(show->record().audio);

    // Clearing is synchronous: the audio, the path and the stored value are all gone before the
    // next line.
    again.clear();
    EXPECT_FALSE(show->record().audio);
    EXPECT_TRUE(again.filePath().isEmpty());
    EXPECT_FALSE(again.clearEnabled());
    EXPECT_EQ(storedPath(), "");
}

TEST_F(MusicTest, UnopenableFilesAreDroppedAndForgotten)
{
    // A text file chosen now, and a stored file deleted since the last run.
    const QString deleted = QString::fromStdString(dir.file("gone.mp3"));
    // Pass false picks a text file after construction; pass true stores a path that was never
    // created, so the constructor's own reopen must fail. Both passes end in the same state.
    for (const bool atStart : {false, true}) {
        QSettings().setValue("Music/filePath", atStart ? deleted : QString());
        Music music(show);
        if (!atStart)
            music.setFilePath(textFile("notes.txt"));
        EXPECT_TRUE(music.loading());
        // The spy is made after the path is in place, so the one change it counts is the drop back
        // to disabled.
        QSignalSpy clearEnabledChanged(&music, &Music::clearEnabledChanged);
        ASSERT_TRUE(waitFor([&] { return !music.loading(); }));
        EXPECT_TRUE(music.filePath().isEmpty());
        EXPECT_FALSE(music.clearEnabled());
        EXPECT_EQ(clearEnabledChanged.count(), 1);
        EXPECT_FALSE(show->record().audio);
        // The key stays present but holds an empty string.
        EXPECT_TRUE(QSettings().contains("Music/filePath"));
        EXPECT_EQ(storedPath(), "");

        QSignalSpy anyChange(&music, &Music::filePathChanged);
        music.clear(); // nothing set: nothing happens
        EXPECT_EQ(anyChange.count(), 0);
    }
}

TEST_F(MusicTest, OnlyTheLatestChoiceIsInstalled)
{
    const QString shortTune = tone("short.mp3", 1);
    const QString longTune = tone("long.mp3", 3);
    const QString text = textFile("notes.txt");
    struct Case {
        QString first, second;
    };
    // A valid short tune or a text file chosen first, then the long tune; in both cases only the
    // long tune may end up installed.
    for (const Case& c : {Case{shortTune, longTune}, Case{text, longTune}}) {
        SCOPED_TRACE(c.first.toStdString());
        // Each case starts with nothing stored and no audio recorded.
        QSettings().clear();
        show->record().audio.reset();
        Music music(show);
        QSignalSpy loadingChanged(&music, &Music::loadingChanged);
        music.setFilePath(c.first);
        music.setFilePath(c.second);
        ASSERT_TRUE(waitFor([&] { return !music.loading(); }));
        // The first opening's completion, whenever it comes, changes nothing.
        ASSERT_TRUE(waitFor([&] { return show->record().audio != nullptr; }));
        EXPECT_EQ(music.filePath(), longTune);
        EXPECT_EQ(storedPath(), longTune);
        // The 3000 ms duration tells the 3-second long tune apart from the 1-second short one.
        EXPECT_NEAR(show->record().audio->get_duration(), 3000, 100);
        // Two changes means loading went true once and false once: the second choice, made while
        // already loading, does not toggle it.
        EXPECT_EQ(loadingChanged.count(), 2);
    }
}

} // namespace
