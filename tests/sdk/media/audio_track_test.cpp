/*
 * Tests audio tracks, read through read_audio(ms), which returns timed blocks with a position and
 * duration in milliseconds, or null when nothing is left. It covers endless and fixed-length
 * silence tracks and audio_track_fade_out over another track. It covers file tracks from
 * audio_track_create::open_audio: looping, seeking, converting codecs to one format, error
 * messages, and the callback form. It also covers how audio_track_proxy lets its owner set the
 * duration. readAll gathers the blocks and checks that each starts where the last ended. rmsDb
 * runs sox on the gathered S16 bytes to measure loudness against fullLevel.
 */
#include "support/log_capture.h"
#include "support/media_fixtures.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/audio_track.h"
#include "orvane/orv_log.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>

namespace media = orvane::media;
using framory::test::mediaFixture;
using framory::test::runProcess;
using media::audio_data_timed_ptr;
using media::audio_format;
using media::audio_track;

namespace {

// Layout 3 is the value from_string("stereo") gives.
media::audio_format_ptr cdFormat() { return audio_format::create(44100, media::orv_sample_fmt_s16, 2, 3); }

// Every block a track gives in reads of `step` ms until it ends or
// `limit` ms were read; the positions must follow each other.
struct read_result {
    std::string samples;   // S16 stereo bytes
    double total = 0;
    size_t blocks = 0;
};

read_result readAll(audio_track& track, double step, double limit = 1e9)
{
    read_result result;
    // Starting from the current position lets readAll follow a seek.
    double expected = track.get_current_pos();
    while (result.total < limit) {
        audio_data_timed_ptr block = track.read_audio(step);
        if (!block)
            break;
        // Each block must start exactly where the previous one ended, with no gap or overlap.
        EXPECT_NEAR(block->position, expected, 1e-6);
        expected = block->position + block->duration;
        result.total += block->duration;
        ++result.blocks;
        result.samples.append(reinterpret_cast<const char*>(block->data->get_raw_data()),
                              size_t(block->data->get_raw_size()));
    }
    return result;
}

// sox's overall RMS level in dB of a window (seconds) of S16 stereo 44100 Hz bytes.
double rmsDb(const std::string& samples, double start, double length)
{
    // The samples go to a raw file in a temporary directory, so sox reads them with the format
    // spelled out on its command line.
    framory::test::TempDir dir;
    const std::string raw = dir.file("samples.raw");
    std::ofstream(raw, std::ios::binary) << samples;
    const auto result = runProcess({"sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", raw, "-n",
                                    "trim", std::to_string(start), std::to_string(length), "stats"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // sox stats writes its report to standard error, so the errors text is parsed.
    std::istringstream lines(result.errors);
    for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 is a starts-with test, and substr(10) skips the 10-character label
        // to reach the overall column.
        if (line.rfind("RMS lev dB", 0) == 0) {
            std::istringstream values(line.substr(10));
            std::string overall;
            values >> overall;
            // Silence reports "-inf", which is mapped to negative infinity explicitly.
            return overall == "-inf" ? -std::numeric_limits<double>::infinity() : std::stod(overall);
        }
    }
    ADD_FAILURE() << "no RMS level in: " << result.errors;
    return 0;
}

// A 0.5 amplitude sine: -9.03 dB RMS.
constexpr double fullLevel = -9.03;

std::string trackError(const std::string& path)
{
    try {
        // No target format and no looping. A failed open throws audio_track_file::error, whose
        // text is returned.
        media::audio_track_create::open_audio(path.c_str(), nullptr, false);
    } catch (const media::audio_track_file::error& e) {
        return e.what();
    }
    return "opened";
}

} // namespace

TEST(AudioTrackEmpty, GivesTheAskedLengthsOfSilence)
{
    // A null format gives 44100 Hz stereo. 1000 ms read in 400 ms steps gives 400, 400 and a final
    // 200, then null.
    auto track = media::audio_track_empty::create(nullptr, 1000);
    EXPECT_EQ(track->get_audio_format()->get_sample_rate(), 44100);
    EXPECT_EQ(track->get_audio_format()->get_channels_count(), 2);
    for (double expected : {0.0, 400.0, 800.0}) {
        audio_data_timed_ptr block = track->read_audio(400);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->position, expected);
        EXPECT_EQ(block->duration, expected < 800 ? 400.0 : 200.0);
    }
    EXPECT_FALSE(track->read_audio(400));

    // The endless track reports a duration of at least unbounded and still gives sound after a
    // seek to 1e12 ms. Six 333 ms reads cover 1.998 s, all silent.
    auto endless = media::audio_track_create::empty_track(cdFormat());
    EXPECT_GE(endless->get_duration(), audio_track::unbounded);
    endless->seek(1e12);
    const read_result silence = readAll(*endless, 333, 333 * 6);
    EXPECT_EQ(silence.blocks, 6u);
    EXPECT_EQ(rmsDb(silence.samples, 0, 1.9), -std::numeric_limits<double>::infinity());
}

TEST(AudioTrackFadeOut, EndsWhereTheFadeEnds)
{
    media::audio_track_empty silence(cdFormat());
    media::audio_track_fade_out fade(silence);
    // With no fade set, the fade track gives nothing.
    EXPECT_FALSE(fade.read_audio(100)) << "no fade set: nothing to give";

    // The fade starts at 10000 ms and lasts 2000 ms, so reads work up to 12000 and stop there. The
    // 8500 read comes before the fade.
    fade.set_properties(10000, 2000, 0);
    struct read_case {
        double at;
        bool block;
    };
    for (const read_case& c :
         {read_case{8500, true}, read_case{9500, true}, read_case{11500, true}, read_case{12000, false}}) {
        SCOPED_TRACE(c.at);
        fade.seek(c.at);
        audio_data_timed_ptr block = fade.read_audio(1000);
        ASSERT_EQ(bool(block), c.block);
        if (block) {
            EXPECT_EQ(block->position, c.at);
            EXPECT_EQ(block->duration, 1000.0);
        }
    }
    // A block reaching past the end keeps its length; the next read is empty.
    EXPECT_FALSE(fade.read_audio(1000));
}

TEST(AudioTrackFadeOut, RampsTheSoundDownLinearly)
{
    auto music = media::audio_track_create::open_audio(mediaFixture("stereo.wav").c_str(), cdFormat(), true);
    media::audio_track_fade_out fade(*music);
    // The fade runs from 1000 to 2000 ms. At 1.5 s the gain is 0.5 (20·log10 0.5 = -6.02 dB), at
    // 1.75 s it is 0.25 (-12.04 dB), and near 2 s almost nothing is left.
    fade.set_properties(1000, 1000, 0);
    const read_result faded = readAll(fade, 40);
    EXPECT_NEAR(faded.total, 2000, 40);
    EXPECT_NEAR(rmsDb(faded.samples, 0.2, 0.4), fullLevel, 0.2);
    EXPECT_NEAR(rmsDb(faded.samples, 1.48, 0.04), fullLevel - 6.02, 0.5);    // gain 0.5
    EXPECT_NEAR(rmsDb(faded.samples, 1.73, 0.04), fullLevel - 12.04, 0.8);   // gain 0.25
    EXPECT_LT(rmsDb(faded.samples, 1.99, 0.01), fullLevel - 40);
}

TEST(AudioTrackFile, LoopsWithoutAGap)
{
    auto music = media::audio_track_create::open_audio(mediaFixture("stereo.wav").c_str(), cdFormat(), true);
    EXPECT_NEAR(music->get_duration(), 2000, 1);
    // The 2 s file plays 2.5 times in 5 s. The 0.1 s windows around 1.95 and 3.95 s straddle each
    // wrap, and a gap there would lower the RMS.
    const read_result looped = readAll(*music, 100, 5000);
    EXPECT_NEAR(looped.total, 5000, 1);
    EXPECT_NEAR(music->get_current_pos(), 5000, 1);
    for (double wrap : {1.95, 3.95})
        EXPECT_NEAR(rmsDb(looped.samples, wrap, 0.1), fullLevel, 0.2) << "around " << wrap << " s";
}

TEST(AudioTrackFile, EndsAndReadsAgainAfterASeek)
{
    auto music = media::audio_track_create::open_audio(mediaFixture("stereo.wav").c_str(), nullptr, false);
    // A zero-length read gives no block.
    EXPECT_FALSE(music->read_audio(0));
    const read_result once = readAll(*music, 100);
    EXPECT_NEAR(once.total, 2000, 1);
    EXPECT_FALSE(music->read_audio(100));
    // seek returns the position reached. After seeking to 0, the file reads the same bytes again.
    EXPECT_EQ(music->seek(0), 0);
    const read_result again = readAll(*music, 100);
    EXPECT_TRUE(again.samples == once.samples);
}

TEST(AudioTrackFile, SeeksWithinTheFileOrToItsEnd)
{
    const std::string path = mediaFixture("stereo.wav");
    auto looping = media::audio_track_create::open_audio(path.c_str(), nullptr, true);
    auto plain = media::audio_track_create::open_audio(path.c_str(), nullptr, false);
    // The looping track reports 5000, not a wrapped value, yet its audio equals the plain track at
    // 5000 mod 2000 = 1000 ms.
    EXPECT_EQ(looping->seek(5000), 5000);
    EXPECT_EQ(looping->get_current_pos(), 5000);
    plain->seek(1000);
    audio_data_timed_ptr wrapped = looping->read_audio(100);
    audio_data_timed_ptr direct = plain->read_audio(100);
    ASSERT_TRUE(wrapped && direct);
    EXPECT_EQ(wrapped->position, 5000);
    ASSERT_EQ(wrapped->data->get_raw_size(), direct->data->get_raw_size());
    EXPECT_EQ(0, std::memcmp(wrapped->data->get_raw_data(), direct->data->get_raw_data(),
                             size_t(direct->data->get_raw_size())));

    // A plain track accepts a seek past its end and returns it, but then has nothing to read.
    EXPECT_EQ(plain->seek(150000), 150000);
    EXPECT_FALSE(plain->read_audio(100));
}

TEST(AudioTrackFile, ConvertsEveryCodecToTheAskedFormat)
{
    // Every fixture, including the 5.1 FLAC, must come out as S16 stereo. Durations may differ
    // from 2000 ms by up to 60 ms, and the total read by up to 100 ms.
    for (const char* name : {"sine.wav", "sine.mp3", "sine.m4a", "sine51.flac"}) {
        SCOPED_TRACE(name);
        auto track = media::audio_track_create::open_audio(mediaFixture(name).c_str(), cdFormat(), false);
        EXPECT_NEAR(track->get_duration(), 2000, 60);
        double total = 0;
        while (audio_data_timed_ptr block = track->read_audio(250)) {
            EXPECT_EQ(block->data->get_sample_format(), media::orv_sample_fmt_s16);
            EXPECT_EQ(block->data->get_channels_count(), 2);
            total += block->duration;
        }
        EXPECT_NEAR(total, 2000, 100);
    }
}

TEST(AudioTrackFile, OpeningFailuresNameTheirCause)
{
    framory::test::TempDir dir;
    const std::string text = dir.file("notes.mp3");
    std::ofstream(text) << "not music at all\n";
    // A file without an audio stream gives "no audio". A missing file and text that is not media
    // both give "media_splitter fail".
    EXPECT_EQ(trackError(mediaFixture("video25.mkv")), "audio_track_file error: no audio");
    EXPECT_EQ(trackError(dir.file("missing.mp3")), "audio_track_file error: media_splitter fail");
    EXPECT_EQ(trackError(text), "audio_track_file error: media_splitter fail");
}

TEST(AudioTrackCreate, OpensOnAThreadOfItsOwn)
{
    auto open = [](const std::string& path) {
        auto promise = std::make_shared<std::promise<media::audio_track_ptr>>();
        auto result = promise->get_future();
        // With a callback, open_audio hands the track to it. The future waits up to 20 s and gets
        // null when opening fails.
        media::audio_track_create::open_audio(path.c_str(), nullptr, true,
                                              [promise](media::audio_track_ptr track) { promise->set_value(track); });
        EXPECT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return result.get();
    };
    std::string errors;
    {
        // Capture is scoped so logging is restored before the captured text is checked.
        framory::test::LogCapture capture(orvane::orv_log_error);
        EXPECT_TRUE(open(mediaFixture("sine.mp3")));
        EXPECT_FALSE(open("/nonexistent/music.mp3"));
        errors = capture.text();
    }
    // The failure log names both the path and the cause.
    EXPECT_NE(errors.find("/nonexistent/music.mp3"), std::string::npos) << errors;
    EXPECT_NE(errors.find("media_splitter fail"), std::string::npos) << errors;
}

TEST(AudioTrackProxy, LetsItsOwnerOverrideTheDuration)
{
    auto bounded = media::audio_track_empty::create(nullptr, 5000);
    auto endless = media::audio_track_create::empty_track(nullptr);
    struct proxy_case {
        media::audio_track_ptr track;
        double forUnbounded, forBounded, expected;
    };
    for (const proxy_case& c : {proxy_case{bounded, 0, 0, 5000}, proxy_case{endless, 30000, 0, 30000},
                                proxy_case{endless, 0, 20000, 20000}, proxy_case{bounded, 30000, 12000, 12000},
                                proxy_case{nullptr, 0, 0, 0}}) {
        // The proxy calls the function with a bounded flag. A 5000 ms track with both answers 0
        // keeps 5000. The endless track takes 30000 from the unbounded answer, or 20000 when only
        // the bounded answer is set. The 5000 ms track with both answers takes the bounded 12000,
        // and no track gives 0.
        media::audio_track_proxy proxy(c.track, [c](bool bounded) { return bounded ? c.forBounded : c.forUnbounded; });
        EXPECT_EQ(proxy.get_duration(), c.expected);
    }
    // A proxy without a track or function reads as empty: duration 0, no block, and seek returns
    // 0.
    media::audio_track_proxy empty{media::audio_track_proxy::duration_function()};
    EXPECT_EQ(empty.get_duration(), 0);
    EXPECT_FALSE(empty.read_audio(100));
    EXPECT_EQ(empty.seek(100), 0);
    // set_audio_track attaches a track later, and the proxy then reports and reads that track.
    empty.set_audio_track(bounded, {});
    EXPECT_EQ(empty.get_duration(), 5000);
    EXPECT_TRUE(empty.read_audio(100));
}
