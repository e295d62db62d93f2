/*
 * Checks the av_source opened from a fixture file: which streams it exposes, the size and rate of
 * its video, how audio blocks are cut and timed, reading to the end, seeking, and switching a
 * stream off. Each test opens a fresh source and reads through its video() and audio() stream
 * objects. Every read moves that stream's position forward, and seek on the source moves both
 * streams back. Positions and durations are in milliseconds: 25 fps frames sit 40 apart, and a 10
 * ms request at 44100 Hz gives 441 samples.
 */
#include "support/media_fixtures.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/av_video_file.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace media = orvane::media;
using framory::test::mediaFixture;
using media::av_source_creator;

namespace {

// Builds the source from the fixture's full path. A path that does not exist throws rather than
// returning null, as the last test shows.
boost::shared_ptr<media::av_source> open(const std::string& name)
{
    return av_source_creator::create(mediaFixture(name).c_str());
}

// Copies plane 0 row by row, taking width times 3 bytes from each row, so two frames can be
// compared by their pixels alone.
std::string pixels(const media::video_data_timed_ptr& frame)
{
    const auto& data = *frame->data;
    std::string bytes;
    // Each row starts at row times the line size, which can be larger than width times 3. For a
    // 640-wide frame, 1920 bytes are taken from each row and any padding after them is skipped.
    for (int row = 0; row < data.get_height(); ++row)
        bytes.append(reinterpret_cast<const char*>(data.get_plane(0) + row * data.get_line_size(0)),
                     size_t(data.get_width()) * 3);
    return bytes;
}

} // namespace

// Each case pairs a fixture with its expected height. The width, height and rate in the stream
// header must match the first decoded frame, and no fixture may have an audio stream.
TEST(AvVideoFile, FramesAre640PixelsWide)
{
    struct size_case {
        const char* name;
        int height;
    };
    for (const size_case& c : {size_case{"wide.mkv", 360}, size_case{"tall.mkv", 1137}, size_case{"video25.mkv", 480},
                               size_case{"bframes.mp4", 480}}) {
        // Adds the fixture name to any failure inside this loop pass.
        SCOPED_TRACE(c.name);
        auto source = open(c.name);
        ASSERT_TRUE(source->video());
        EXPECT_FALSE(source->audio());
        EXPECT_EQ(source->video()->get_video_format()->get_width(), 640);
        EXPECT_EQ(source->video()->get_video_format()->get_height(), c.height);
        EXPECT_EQ(source->video()->get_frame_rate(), 25);
        media::video_data_timed_ptr frame = source->video()->read_video();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->data->get_width(), 640);
        EXPECT_EQ(frame->data->get_height(), c.height);
        EXPECT_EQ(frame->data->get_pixel_format(), 2);
    }
}

// Two frames read one after the other must have separate plane buffers. At 25 fps the second frame
// is 1000 / 25 = 40 ms after the first, and the stream position then reports 40.
TEST(AvVideoFile, SuccessiveFramesKeepTheirOwnPixels)
{
    auto source = open("video25.mkv");
    media::video_data_timed_ptr first = source->video()->read_video();
    media::video_data_timed_ptr second = source->video()->read_video();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->data->get_plane(0), second->data->get_plane(0)) << "a frame held is never written over";
    EXPECT_EQ(first->position, 0);
    EXPECT_EQ(second->position, 40);
    EXPECT_EQ(source->video()->get_current_pos(), 40);
    // skip(0) returns the current position without moving it.
    EXPECT_EQ(source->video()->skip(0), 40) << "skipping nothing reads nothing";
}

// sine.wav has only audio: about 2000 ms of 16-bit stereo at 44100 Hz.
TEST(AvVideoFile, AudioOnlyFileGivesCdAudio)
{
    auto source = open("sine.wav");
    EXPECT_FALSE(source->video());
    media::audio_source* audio = source->audio();
    ASSERT_TRUE(audio);
    EXPECT_NEAR(audio->get_duration(), 2000, 1);
    // A zero-length request returns null and leaves the position at 0.
    EXPECT_FALSE(audio->read_audio(0));
    EXPECT_EQ(audio->get_current_pos(), 0);

    // 10 ms at 44100 Hz is 44100 * 10 / 1000 = 441 samples per channel.
    media::audio_data_timed_ptr block = audio->read_audio(10);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->data->get_samples_count(), 441);
    EXPECT_EQ(block->data->get_sample_format(), media::orv_sample_fmt_s16);
    EXPECT_EQ(block->data->get_channels_count(), 2);
    EXPECT_EQ(audio->get_audio_format()->get_sample_rate(), 44100);
    // skip returns the new position: 10 ms already read plus 100 ms skipped gives 110.
    EXPECT_EQ(audio->skip(100), 110);

    // To the end: a shorter last block, then nothing; the position is the total.
    double total = 110, last = 0;
    // Each block must start where the previous one ended. The total starts at 110 and grows by
    // each block's duration.
    while (media::audio_data_timed_ptr next = audio->read_audio(300)) {
        EXPECT_EQ(next->position, total);
        total += next->duration;
        last = next->duration;
    }
    EXPECT_LT(last, 300);
    EXPECT_NEAR(total, 2000, 1);
    EXPECT_EQ(audio->get_current_pos(), total);
    EXPECT_FALSE(audio->read_audio(300));
    // At the end, skip cannot move and returns the final position.
    EXPECT_EQ(audio->skip(300), total);
}

// Reads the first video frame and the first audio block, reads both streams to their end, then
// seeks to 0. Video must come back with the same picture at the same position, and audio must
// restart at 0.
TEST(AvVideoFile, SeekStartsBothStreamsAfresh)
{
    auto source = open("av.mkv");
    media::video_source* video = source->video();
    media::audio_source* audio = source->audio();
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(audio->get_audio_format()->get_channels_count(), 2);
    media::video_data_timed_ptr first = video->read_video();
    ASSERT_TRUE(first);
    const double start = first->position;   // the container's offset of the video
    const std::string firstPicture = pixels(first);
    media::audio_data_timed_ptr firstSound = audio->read_audio(100);
    ASSERT_TRUE(firstSound);
    const std::string firstSamples(reinterpret_cast<const char*>(firstSound->data->get_raw_data()),
                                   size_t(firstSound->data->get_raw_size()));

    // Both streams are read until they return null, so the seek happens with everything already
    // demuxed and decoded.
    while (video->read_video()) {
    }
    while (audio->read_audio(500)) {
    }
    source->seek(0);
    EXPECT_EQ(audio->get_current_pos(), 0);
    media::video_data_timed_ptr again = video->read_video();
    ASSERT_TRUE(again);
    // Video positions include the container offset `start`, while the audio position after the
    // seek is 0.
    EXPECT_EQ(again->position, start);
    EXPECT_TRUE(pixels(again) == firstPicture) << "a picture left in the decoder came out after the seek";
    media::audio_data_timed_ptr sound = audio->read_audio(100);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->position, 0);

    // Into the middle: key frames every 200 ms, so 1000 ms is exact.
    source->seek(1000);
    EXPECT_EQ(audio->get_current_pos(), 1000);
    media::video_data_timed_ptr middle = video->read_video();
    ASSERT_TRUE(middle);
    // A seek to 1000 lands on a key frame, so the frame is at 1000 plus the same container offset,
    // within 1 ms.
    EXPECT_NEAR(middle->position, 1000 + start, 1);
}

// While video is switched off, read_video returns null and audio keeps reading. Ten audio reads of
// 100 ms go through about 1000 ms of the file, so the first frame after video is switched back on
// must be at 900 ms or later, not at the start.
TEST(AvVideoFile, AStreamSwitchedOffKeepsNoPackets)
{
    auto source = open("av.mkv");
    media::video_source* video = source->video();
    media::audio_source* audio = source->audio();
    video->enabled(false);
    EXPECT_FALSE(video->read_video());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(audio->read_audio(100));
    // Back on, video starts with what is demuxed from now on.
    video->enabled(true);
    EXPECT_TRUE(video->enabled());
    media::video_data_timed_ptr frame = video->read_video();
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->position, 900);

    // A setting the source does not use leaves the audio format at 44100 Hz.
    source->apply_settings(orvane::media_settings::create("anything", std::string("at all")));
    EXPECT_EQ(audio->get_audio_format()->get_sample_rate(), 44100);
}

// Opening a path that does not exist throws orvane::errors::failure.
TEST(AvVideoFile, MissingFileOpensNothing)
{
    EXPECT_THROW(av_source_creator::create("/nonexistent/alert.wav"), orvane::errors::failure);
}
