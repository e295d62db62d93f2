#include "support/log_capture.h"
#include "orvane/media/video_source_buffered.h"
#include "orvane/orv_log.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace media = orvane::media;
using framory::test::LogCapture;
using media::video_data_timed;
using media::video_data_timed_ptr;

namespace {

// Frames of 40 ms (no pixels) up to `frames`, then empty pointers. Counts
// what the reader asks of it; optionally slow, optionally failing.
class CountingSource : public media::video_source {
public:
    explicit CountingSource(int frames) : frames_(frames) {}

    std::atomic<int> reads{0};
    std::atomic<int> skips{0};
    std::atomic<double> skipped{0};
    int failAtRead = -1;
    std::chrono::milliseconds delay{0};
    std::function<void()> gate;   // called on the reader's thread at each read

    double get_duration() const override { return frames_ * 40.0; }
    double get_current_pos() const override { return position_; }
    double skip(double length) override
    {
        ++skips;
        skipped = length;
        position_ = std::min(position_ + length, get_duration());
        return position_;
    }
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    video_data_timed_ptr read_video() override
    {
        if (++reads == failAtRead)
            throw std::runtime_error("renderer broke");
        if (gate)
            gate();
        std::this_thread::sleep_for(delay);
        if (position_ >= get_duration())
            return nullptr;
        auto frame = boost::make_shared<video_data_timed>(video_data_timed{nullptr, 40.0, position_});
        position_ += 40.0;
        return frame;
    }
    boost::shared_ptr<media::video_format> get_video_format() const override { return nullptr; }
    double get_frame_rate() const override { return 25; }

    void move_to(double position) { position_ = position; }

private:
    int frames_;
    double position_ = 0;
};

// Waits until the reader has asked for `count` frames and stays there.
void waitForReads(const CountingSource& source, int count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.reads < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(source.reads, count);
}

} // namespace

TEST(VideoSourceBuffered, ReadsSevenAheadAndResumesWhenOneIsTaken)
{
    CountingSource source(100);
    media::video_source_buffered buffered(source);
    buffered.start();
    // Seven queued and one in hand, waiting for room.
    waitForReads(source, 8);
    video_data_timed_ptr first = buffered.read_video();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position, 0);
    EXPECT_EQ(buffered.get_current_pos(), 40);
    waitForReads(source, 9);
    buffered.stop();
}

// The frames read ahead are due within a few frame times: the reader keeps
// the priority of the thread that started it.
TEST(VideoSourceBuffered, ReadsAtTheStartingThreadsPriority)
{
    CountingSource source(2);
    std::promise<int> readerNice;
    std::atomic<bool> noted{false};
    source.gate = [&] {
        if (!noted.exchange(true))
            readerNice.set_value(getpriority(PRIO_PROCESS, 0));
    };
    media::video_source_buffered buffered(source);
    buffered.start();
    EXPECT_EQ(readerNice.get_future().get(), getpriority(PRIO_PROCESS, 0));
    buffered.stop();
}

TEST(VideoSourceBuffered, WithoutAReaderReturnsAtOnce)
{
    CountingSource source(10);
    media::video_source_buffered buffered(source);
    buffered.stop();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(buffered.read_video());
    EXPECT_EQ(buffered.skip(100), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_EQ(source.reads, 0);
}

TEST(VideoSourceBuffered, StartAgainReadsFromTheSourcesPosition)
{
    CountingSource source(100);
    media::video_source_buffered buffered(source);
    buffered.start();
    waitForReads(source, 8);
    buffered.stop();
    source.move_to(2000);   // the owner's seek
    buffered.start();
    video_data_timed_ptr frame = buffered.read_video();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->position, 2000);
    EXPECT_EQ(buffered.get_current_pos(), 2040);
}

TEST(VideoSourceBuffered, ExhaustedSourceGivesEmptyFramesAndKeepsThePosition)
{
    CountingSource source(3);
    media::video_source_buffered buffered(source);
    buffered.start();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(buffered.read_video());
    EXPECT_FALSE(buffered.read_video());
    EXPECT_FALSE(buffered.read_video());
    EXPECT_EQ(buffered.get_current_pos(), 120);
}

TEST(VideoSourceBuffered, SkipDropsFramesReadAheadBeforeSkippingTheSource)
{
    CountingSource source(100);
    media::video_source_buffered buffered(source);
    buffered.start();
    waitForReads(source, 8);
    // To 100 ms: the queued frames at 0 and 40 are over by then and go; the
    // one at 80 holds 100 ms and stays, the source stays, and no frame read
    // ahead is lost.
    EXPECT_EQ(buffered.skip(100), 100);
    for (double expected = 80; expected < 480; expected += 40) {
        video_data_timed_ptr next = buffered.read_video();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->position, expected);
    }
    EXPECT_EQ(buffered.get_current_pos(), 480);
    EXPECT_EQ(source.skips, 0);

    // Longer than what was read ahead (7 queued and 1 waiting for room):
    // those go, the reader skips the source by the rest.
    waitForReads(source, 20);
    EXPECT_EQ(buffered.skip(1000), 1480);
    video_data_timed_ptr after = buffered.read_video();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->position, 1480);
    EXPECT_EQ(source.skips, 1);
    EXPECT_EQ(source.skipped, 1000 - 8 * 40);
}

// A player asks on the GUI thread: neither a skip nor a look for the next
// frame waits while the reader is inside the wrapped source.
TEST(VideoSourceBuffered, SkipAndTryReadNeverWaitForTheReader)
{
    CountingSource source(100);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    source.gate = [&] {
        if (source.reads == 2)
            released.wait();   // the second frame is still being made
    };
    media::video_source_buffered buffered(source);
    buffered.start();
    video_data_timed_ptr frame;
    while (!buffered.try_read_video(frame))
        std::this_thread::yield();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->position, 0);
    EXPECT_FALSE(buffered.try_read_video(frame)) << "the next frame is not made yet";
    EXPECT_EQ(frame->position, 0) << "a look without a frame keeps what the caller holds";

    while (source.reads < 2)   // the reader has begun the frame at 40
        std::this_thread::yield();
    EXPECT_EQ(buffered.skip(80), 120);
    EXPECT_FALSE(buffered.try_read_video(frame));
    release.set_value();
    // The frame at 40 (in the making during the skip) is over at 120 and
    // dropped; the reader skips the source to 120.
    video_data_timed_ptr next = buffered.read_video();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->position, 120);
    EXPECT_EQ(source.skipped, 40);
    buffered.stop();
}

// The frames read before the failure come first, then the failure itself:
// a reader of the frames never takes a broken render for a finished one. A
// new start forgets it.
TEST(VideoSourceBuffered, AFailingSourceEndsTheReaderAndTheReadingSideGetsTheFailure)
{
    LogCapture errors(orvane::orv_log_error);
    CountingSource source(100);
    source.failAtRead = 3;
    media::video_source_buffered buffered(source);
    buffered.start();
    EXPECT_TRUE(buffered.read_video());
    EXPECT_TRUE(buffered.read_video());
    EXPECT_THROW(buffered.read_video(), std::runtime_error);
    EXPECT_THROW(buffered.read_video(), std::runtime_error);
    EXPECT_EQ(buffered.skip(100), 80);
    EXPECT_NE(errors.text().find("renderer broke"), std::string::npos) << errors.text();

    buffered.start();
    EXPECT_TRUE(buffered.read_video());
    buffered.stop();
}

TEST(VideoSourceBuffered, ClosingRecordsReportTheReadTime)
{
    LogCapture info(orvane::orv_log_info);
    {
        CountingSource source(4);
        source.delay = std::chrono::milliseconds(20);
        media::video_source_buffered buffered(source);
        buffered.start();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(buffered.read_video());
        buffered.stop();
    }
    const std::string text = info.text();
    const auto time = text.find("[video_source_buffered] total read time: ");
    const auto fps = text.find("[video_source_buffered] avg read fps: ");
    ASSERT_NE(time, std::string::npos) << text;
    ASSERT_NE(fps, std::string::npos) << text;
    const double nanoseconds = std::stod(text.substr(time + 41));
    const double rate = std::stod(text.substr(fps + 38));
    EXPECT_GE(nanoseconds, 4 * 20e6);
    // Every read sleeps at least 20 ms: at most 50 reads per second (a loaded machine gives fewer).
    EXPECT_GT(rate, 0);
    EXPECT_LE(rate, 50.5);
}
