/*
 * Most tests drive slideshow_produce_simple over a generated_source, whose read counter and known
 * frame sizes show what a render consumed. They check each outcome: a complete file, replacement
 * of an earlier file, preset handling, each failure result, pause, cancel, and release of the
 * producer from the test thread or from its own callbacks. Every test renders to out/Summer.mp4 in
 * a fresh TempDir, and render_record collects the callbacks from the render thread so the test
 * thread can wait for the finish or the first progress. The last test uses the real slideshow
 * renderer, with a photo removed after it was opened.
 */
#include "generated_source.h"
#include "support/log_capture.h"
#include "support/produce_fixtures.h"
#include "support/slideshow_render_fixtures.h"

#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_produce.h"
#include "support/file_contents.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/resource.h>

namespace fs = boost::filesystem;
namespace slideshow2 = orvane::media::slideshow2;
using framory::test::files_in;
using framory::test::generated_source;
using framory::test::render_record;
using framory::test::TempDir;
using orvane::media_settings;
using slideshow2::slideshow_produce;

namespace {

class Produce : public testing::Test {
protected:
    // The target's folder exists from the start, so tests can check that it stays empty after a
    // failure.
    Produce() { fs::create_directory(out_); }

    // An empty sound path builds a source with no audio side.
    boost::shared_ptr<generated_source> source(double duration, bool with_audio = true)
    {
        return generated_source::create(duration, with_audio ? sine_ : std::string());
    }

    // Each call to the switch callback appends its flag; null settings give the producer no
    // preset.
    slideshow2::slideshow_produce_ptr producer(const boost::shared_ptr<generated_source>& from,
                                               const media_settings::ptr& settings = nullptr)
    {
        return boost::make_shared<slideshow2::slideshow_produce_simple>(
            from, [this](bool on) { switches_.push_back(on); }, target_.string(), settings);
    }

    TempDir dir_;
    // Declared after dir_, so the sine file and the paths are built once the folder exists.
    const std::string sine_ = framory::test::makeSineFile(dir_);
    const fs::path out_ = dir_.path() / "out";
    const fs::path target_ = out_ / "Summer.mp4";
    std::vector<bool> switches_;   // written on the render thread, read after the finish
    render_record record_;
};

TEST_F(Produce, WritesTheWholeFileBeforeTheFinishCallback)
{
    // 2000 ms at 40 ms a frame gives 50 frames and 2.0 s, as checked below.
    auto from = source(2000);
    auto producer = this->producer(from);
    producer->produce(record_.on_progress(), record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());

    // Probed while the producer still exists: the trailer is already written.
    ASSERT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_done});
    EXPECT_EQ(files_in(out_), std::vector<std::string>{"Summer.mp4"});
    const auto probed = framory::test::probe(target_.string());
    const auto video = framory::test::stream_of(probed, "video");
    ASSERT_TRUE(video.is_object());
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 852);   // "default": 480 lines in the source's own 16/9
    EXPECT_EQ(video["height"], 480);
    EXPECT_EQ(video["nb_frames"], "50");
    EXPECT_EQ(framory::test::stream_of(probed, "audio")["codec_name"], "aac");
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 2.0, 0.05);
    EXPECT_EQ(framory::test::decode_errors(target_.string()), "");
    // The switch callback is called once with true when the render starts and once with false when
    // it ends.
    EXPECT_EQ(switches_, (std::vector<bool>{true, false}));

    // Progress rises to 100 and carries copies of the source's frames.
    const auto calls = record_.progress_calls();
    ASSERT_GE(calls.size(), 2u);
    // Percent never falls from one call to the next.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].percent, calls[i - 1].percent);
    EXPECT_EQ(calls.back().percent, 100);
    // The preview is an RGB24 frame at output size.
    ASSERT_TRUE(calls.front().preview);
    EXPECT_EQ(calls.front().preview->get_width(), 852);
    EXPECT_EQ(calls.front().preview->get_pixel_format(), orvane::media::orv_pixel_format_t(AV_PIX_FMT_RGB24));
}

TEST_F(Produce, ReplacesAnExistingFileOnlyWhenTheNewOneIsComplete)
{
    framory::test::writeFile(target_.string(), "an earlier render");
    {
        auto producer = this->producer(source(1000));
        // Runs on the render thread; the target must already hold the new render.
        producer->produce(record_.on_progress(), [&](slideshow_produce::Result result) {
            // The finish callback comes after the rename.
            EXPECT_NE(framory::test::readFile(target_.string()), "an earlier render");
            record_.finished(result);
        });
        ASSERT_TRUE(record_.wait_finish());
    }
    // Checked after the producer's scope has ended, so its destruction left the new file and
    // nothing beside it.
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_done});
    EXPECT_EQ(files_in(out_), std::vector<std::string>{"Summer.mp4"});
    EXPECT_EQ(framory::test::decode_errors(target_.string()), "");
}

// Without "produce-preset", or with an empty one, the "default" preset sizes
// the source; a producer released without a render leaves nothing behind.
TEST_F(Produce, MissingOrEmptyPresetMeansDefault)
{
    // A null pointer, an empty map and an empty preset name.
    for (const auto& settings : {media_settings::ptr(), media_settings::create(),
                                 media_settings::create("produce-preset", "")}) {
        auto from = source(1000);
        // Constructing the producer is enough to size the source: no produce call follows, and the
        // producer is dropped at once.
        this->producer(from, settings);
        const auto format = from->frames().get_video_format();
        EXPECT_EQ(format->get_width(), 852);
        EXPECT_EQ(format->get_height(), 480);
        EXPECT_EQ(from->frames().get_frame_rate(), 25);
        EXPECT_TRUE(files_in(out_).empty());
    }
}

TEST_F(Produce, InvalidPresetReportsTwoWithoutReadingAFrame)
{
    // Two near misses of "default" and a container name rather than a preset.
    for (const char* name : {"Default", "default ", "mp4"}) {
        render_record record;
        switches_.clear();
        auto from = source(1000);
        auto producer = this->producer(from, media_settings::create("produce-preset", name));
        producer->produce(record.on_progress(), record.on_finish());
        ASSERT_TRUE(record.wait_finish()) << name;
        EXPECT_EQ(record.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_invalid_preset})
            << name;
        // The preset is rejected before any frame is read or any progress is reported, yet the
        // switch callback still runs once each way.
        EXPECT_EQ(from->frames().reads, 0);
        EXPECT_TRUE(record.progress_calls().empty());
        EXPECT_EQ(switches_, (std::vector<bool>{true, false}));
        EXPECT_TRUE(files_in(out_).empty());
    }
}

TEST_F(Produce, SourceWithoutAudioReportsSeven)
{
    framory::test::LogCapture errors(orvane::orv_log_error);
    auto producer = this->producer(source(1000, false));
    producer->produce({}, record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_unexpected});
    // The failure is also logged under the producer's tag.
    EXPECT_NE(errors.text().find("[slideshow_produce] invalid av_source"), std::string::npos);
}

TEST_F(Produce, UnwritableOutputFolderReportsFiveAndLeavesNothing)
{
    framory::test::writeFile(dir_.file("a-file"), "x");
    // A folder that does not exist, and a path through a regular file, which cannot be a folder.
    for (const fs::path& target : {dir_.path() / "missing" / "Summer.mp4", dir_.path() / "a-file" / "Summer.mp4"}) {
        render_record record;
        auto from = source(1000);
        auto producer = boost::make_shared<slideshow2::slideshow_produce_simple>(from, boost::function<void(bool)>(), target.string(),
                                                                                 nullptr);
        producer->produce(record.on_progress(), record.on_finish());
        ASSERT_TRUE(record.wait_finish());
        EXPECT_EQ(record.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_create_file})
            << target;
        EXPECT_EQ(from->frames().reads, 0);
        // Only what was there before: no partial file takes either target's place.
        EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"a-file", "out", "sine.wav"}));
    }
}

TEST_F(Produce, PauseBeforeProduceWaitsUntilResume)
{
    auto from = source(1000);
    auto producer = this->producer(from);
    // Paused before the render exists, the pause must still hold once produce starts it.
    producer->pause();
    producer->produce({}, record_.on_finish());
    // Nothing to wait for while paused: give the render a moment to start wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(from->frames().reads, 0);
    EXPECT_TRUE(record_.results().empty());
    // resume releases the render, which then finishes normally.
    producer->resume();
    ASSERT_TRUE(record_.wait_finish());
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_done});
}

TEST_F(Produce, CancelWhilePausedReportsOneBeforeCancelReturns)
{
    framory::test::writeFile(target_.string(), "an earlier render");
    auto from = source(4000);
    auto producer = this->producer(from);
    producer->produce(record_.on_progress(), [&](slideshow_produce::Result result) {
        if (result == slideshow_produce::result_done)
            return record_.finished(result);
        record_.finished(result);
    });
    // Waits for the first progress so the render is running when the pause comes.
    ASSERT_TRUE(record_.wait_progress());
    producer->pause();
    const int reads = from->frames().reads;
    const auto started = std::chrono::steady_clock::now();
    // cancel returns only after the finish callback has run, so results are checked without
    // waiting.
    producer->cancel();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_cancel});
    EXPECT_LE(from->frames().reads, reads + 1);   // the frame in hand when the pause came
    EXPECT_LT(took, std::chrono::seconds(2)) << "cancel waits for nothing but the render's end";
    EXPECT_EQ(files_in(out_), std::vector<std::string>{"Summer.mp4"});
    // A cancelled render keeps the earlier file as it was.
    EXPECT_EQ(framory::test::readFile(target_.string()), "an earlier render");
}

TEST_F(Produce, CancelBeforeProduceEndsAtTheFirstFrame)
{
    auto from = source(1000);
    auto producer = this->producer(from);
    // A cancel before produce ends the render before its first read and creates no file.
    producer->cancel();
    producer->produce({}, record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_cancel});
    EXPECT_EQ(from->frames().reads, 0);
    EXPECT_TRUE(files_in(out_).empty());
}

// Callbacks run on the render thread: a cancel there must not join that
// thread, and the owner may let go of the producer there.
TEST_F(Produce, CancelFromTheProgressCallbackEndsTheRender)
{
    auto producer = this->producer(source(4000));
    producer->produce(
        [&](double, orvane::media::video_data_ptr) { producer->cancel(); }, record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_cancel});
    // Released after the finish, from the test thread.
    producer.reset();
    EXPECT_TRUE(files_in(out_).empty());
}

TEST_F(Produce, ReleasingTheProducerWhileRenderingCancelsAndWaits)
{
    auto producer = this->producer(source(4000));
    producer->produce(record_.on_progress(), record_.on_finish());
    ASSERT_TRUE(record_.wait_progress());
    // Releasing the last owner cancels and waits for the finish, so the result is already recorded
    // on the next line.
    producer.reset();
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_cancel});
    EXPECT_TRUE(files_in(out_).empty());
}

// Also when the finish comes at once (an invalid preset), possibly before
// `produce` has returned on this thread.
TEST_F(Produce, ReleasingTheProducerInTheFinishCallback)
{
    for (const auto& [preset, expected] : {std::make_pair("default", slideshow_produce::result_done),
                                           std::make_pair("none", slideshow_produce::result_invalid_preset)}) {
        render_record record;
        auto producer = this->producer(source(1000), media_settings::create("produce-preset", preset));
        producer->produce({}, [&](slideshow_produce::Result result) {
            // Drops the last owner from within its own finish callback.
            producer.reset();
            record.finished(result);
        });
        ASSERT_TRUE(record.wait_finish());
        EXPECT_EQ(record.results(), std::vector<slideshow_produce::Result>{expected});
    }
    // The file from the "default" run, complete even though its producer was released in the
    // callback.
    EXPECT_EQ(framory::test::decode_errors(target_.string()), "");
}

TEST_F(Produce, EmptySlideshowReportsOneHundredPercent)
{
    // A zero-length source: the first read returns null, yet progress is still reported, and only
    // as 100.
    auto producer = this->producer(source(0));
    producer->produce(record_.on_progress(), record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());
    const auto calls = record_.progress_calls();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        EXPECT_EQ(call.percent, 100);
}

// A write that fails on the way (here: the file size limit, which a full
// disk would give as well) is the muxer's result, and the partial file goes.
TEST_F(Produce, WriteFailureReportsTheMuxerResultAndLeavesNoFile)
{
    framory::test::writeFile(target_.string(), "an earlier render");
    auto producer = this->producer(source(2000));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the limit makes the write fail instead of ending the
    // process.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, to 16 KiB; the hard limit stays, so the soft limit can be raised
    // back afterwards.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    producer->produce({}, record_.on_finish());
    const bool finished = record_.wait_finish();
    // Restored before any ASSERT can return early, so later tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_TRUE(finished);
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_muxer});
    // The earlier render survives and the partial file is gone.
    EXPECT_EQ(files_in(out_), std::vector<std::string>{"Summer.mp4"});
    EXPECT_EQ(framory::test::readFile(target_.string()), "an earlier render");
}

// A photo deleted after it was added, with the slideshow rendered through
// the real renderer and its read-ahead: the render ends with its own result,
// names the file, and leaves nothing at the output path (nor its hidden
// working file). Never a file with a black slide reported as done.
TEST_F(Produce, AnUnreadablePhotoEndsTheRenderNamingItAndLeavesNoFile)
{
    auto show = framory::test::new_slideshow();
    // Three one-second slides without pan-and-zoom.
    show->apply_settings(framory::test::settings_of(
        {{"frame-aspect", "16/9"}, {"slide-duration", "1"}, {"transition-duration", "0.2"}, {"ken-burns", "0"},
         {"face-detect", "0"}}));
    std::vector<std::string> photos;
    for (int k = 0; k < 3; ++k) {
        photos.push_back(framory::test::solid_jpeg(dir_, "p" + std::to_string(k), 80, 60, 200, 40 * k, 90));
        ASSERT_EQ(framory::test::open_and_wait(*show->add_slide(), photos.back()), slideshow2::slide::open_ok);
    }
    // Removed after a successful open, so only the render finds it missing.
    fs::remove(photos[1]);
    auto producer = slideshow2::slideshow_produce_creator::create(show, target_.string(),
                                                                  media_settings::create("produce-preset", "windows-simple"));
    producer->produce(record_.on_progress(), record_.on_finish());
    ASSERT_TRUE(record_.wait_finish());
    EXPECT_EQ(record_.results(), std::vector<slideshow_produce::Result>{slideshow_produce::result_unreadable_photo});
    // The producer reports the missing photo's path.
    EXPECT_EQ(producer->unreadable_photo(), photos[1]);
    EXPECT_TRUE(files_in(out_).empty());
    for (const auto& call : record_.progress_calls())
        EXPECT_LT(call.percent, 50) << "the render stopped at the second of three slides";
}

} // namespace
