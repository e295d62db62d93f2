/*
 * Tests the muxers end to end and at their edges. The parameterised Container suite runs the
 * producer's road into mp4, ipod, avi and dvd files. In the road, video and audio encoders feed an
 * FFmpeg muxer through encode_road. The files are then read back with the ffprobe and ffmpeg tools
 * to check stream numbering, codec names, packet counts, rising timestamps, frame spacing and
 * metadata. Other tests cover the creator's format names, global-header flags, refused misuse,
 * write failures on /dev/full, file names that look like protocols, and the raw muxer that appends
 * packet bytes. Muxers get the encoders' contexts before the encoders open, and are closed
 * explicitly or by release.
 */
#include "media/encode_road.h"
#include "media/ORVRAWFile.h"
#include "ffmpeg/ORVFFMediaMuxer.h"
#include "ffmpeg/ORVFFMediaPacket.h"
#include "support/encode_fixtures.h"
#include "support/log_capture.h"
#include "orvane/media/audio_encoder.h"
#include "orvane/media/video_encoder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

namespace media = orvane::media;
using framory::test::runProcess;
using orvane::media_settings;

namespace {

// 50 frames of 40 ms each.
constexpr int frameCount = 50;   // 2 s at 25 fps
constexpr double frameMs = 40;

// One container with its codecs, the names ffprobe reports for them, and how the file is finished.
struct container_case {
    const char* container;
    const char* video;
    const char* audio;
    int audioRate;
    const char* videoName;   // as ffprobe names the codecs
    const char* audioName;
    bool programStream;      // MPEG-PS: no stream table, no tags, times only on some packets
    // When false, writing the trailer is left to the muxer's release.
    bool closeExplicitly;
};

void PrintTo(const container_case& c, std::ostream* os)
{
    *os << c.container << " (" << c.video << ", " << c.audio << ")";
}

// Only keys with the "metadata:" prefix become tags. "metadata:artist:ignored" arrives as artist
// with its tail dropped, while the bare "metadata" key and "xmetadata:" keys do not reach the
// file.
media_settings::ptr metadata()
{
    auto tags = media_settings::create("metadata:title", "Trip");
    tags->set_param("metadata:artist:ignored", "Ann")
        ->set_param("metadata", "skipped")
        ->set_param("xmetadata:comment", "skipped");
    return tags;
}

// The producer's road: encoders, then the muxer (before the encoders open),
// frames and sine blocks in, packets to streams 0 and 1, drain and flush.
void writeContainer(const container_case& c, const std::string& path)
{
    auto videoSettings = framory::test::videoSettings(c.video, 160, 120, 25);
    videoSettings->set_param("ffmpeg/video/preset[str]", "ultrafast");
    // The "orvane/ffmpeg" creator name selects the FFmpeg encoders.
    auto video = media::video_encoder_creator::create("orvane/ffmpeg", videoSettings);
    const auto format = media::audio_format::create(c.audioRate, media::orv_sample_fmt_s16, 2, 3);
    // The audio encoder takes its input format separately; the settings name only the codec.
    auto audio = media::audio_encoder_creator::create("orvane/ffmpeg", format, media_settings::create("audio-codec", c.audio));
    ASSERT_TRUE(video && audio);

    // The muxer gets both encoders' contexts, in stream order 0 then 1, before road.open, so it
    // can set flags such as global headers on them first.
    media::encode_road road(video, audio,
                            media::media_muxer_creator::create(std::string("ffmpeg/") + c.container, path,
                                                               {video->get_private_data(), audio->get_private_data()}));
    road.muxer().set_metadata(metadata());
    road.open();

    for (int k = 0; k < frameCount; ++k) {
        // Each video frame is paired with 40 ms of tone at the same position.
        road.send_video(framory::test::timed(framory::test::yuvFrame(160, 120, k), frameMs, k * frameMs));
        road.send_audio(framory::test::timed(media::audio_data::create_sin(format, frameMs, 440, 0.5), frameMs,
                                             k * frameMs));
    }
    road.end_video();
    road.end_audio();
    if (c.closeExplicitly)
        road.close();
    // Otherwise releasing the muxer writes the trailer.
}

// Collects one numeric field from ffprobe's packet objects. Packets that lack it or hold another
// type are skipped, which matters for program streams where only some packets carry times.
std::vector<int64_t> numbers(const std::vector<nlohmann::json>& packets, const char* field)
{
    std::vector<int64_t> values;
    for (const auto& p : packets)
        if (p.contains(field) && p[field].is_number())
            values.push_back(p[field].get<int64_t>());
    return values;
}

bool strictlyIncreasing(const std::vector<int64_t>& values)
{
    // greater_equal finds the first pair that does not strictly rise; finding none means strictly
    // increasing. Empty and one-element lists pass.
    return std::adjacent_find(values.begin(), values.end(), std::greater_equal<int64_t>()) == values.end();
}

class Container : public testing::TestWithParam<container_case> {};

} // namespace

TEST_P(Container, PeersReadWhatTheRoadWrote)
{
    const auto c = GetParam();
    framory::test::TempDir dir;
    const std::string path = dir.file(std::string("out.") + c.container);
    writeContainer(c, path);

    // ffprobe prints streams, packets and format as JSON; "-v error" keeps log text out of the
    // output.
    auto probe = runProcess({"ffprobe", "-v", "error", "-of", "json", "-show_streams", "-show_packets", "-show_format",
                             path});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    const auto info = nlohmann::json::parse(probe.output);
    // An MPEG program stream (dvd) has no stream table: a reader numbers its
    // streams as it meets them, the muxer's navigation packets first, as data.
    const auto& streams = info["streams"];
    // A program stream shows a third stream for its navigation data.
    ASSERT_EQ(streams.size(), c.programStream ? 3u : 2u);
    std::map<std::string, int> indexOf;
    for (const auto& stream : streams)
        indexOf[stream["codec_type"]] = stream["index"];
    ASSERT_TRUE(indexOf.count("video") && indexOf.count("audio"));
    if (!c.programStream) {
        EXPECT_EQ(indexOf["video"], 0);
        EXPECT_EQ(indexOf["audio"], 1);
    }
    const auto& videoStream = streams[indexOf["video"]];
    EXPECT_EQ(videoStream["codec_name"], c.videoName);
    EXPECT_EQ(streams[indexOf["audio"]]["codec_name"], c.audioName);

    std::map<int, std::vector<nlohmann::json>> packets;
    for (const auto& p : info["packets"])
        packets[p["stream_index"].get<int>()].push_back(p);
    const auto& videoPackets = packets[indexOf["video"]];
    const auto& audioPackets = packets[indexOf["audio"]];
    ASSERT_EQ(videoPackets.size(), size_t(frameCount)) << "every frame, the drained ones too";
    EXPECT_GT(audioPackets.size(), 10u);
    // Audio pts must strictly rise in the order the packets were written.
    EXPECT_TRUE(strictlyIncreasing(numbers(audioPackets, "pts")));
    for (const auto* streamPackets : {&videoPackets, &audioPackets}) {
        EXPECT_TRUE(strictlyIncreasing(numbers(*streamPackets, "dts")));
        // Video packets come in decoding order; their times are still all different.
        auto pts = numbers(*streamPackets, "pts");
        std::sort(pts.begin(), pts.end());
        EXPECT_TRUE(strictlyIncreasing(pts));
    }

    // A full decode to the null output must exit with 0 and print no errors.
    auto decode = runProcess({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.errors, "");

    if (c.programStream)
        return;
    // Frame k lands at k frame durations in the stream's time base, whatever
    // that is (mp4: 1/12800, so 512 ticks a frame).
    int num = 0;
    int den = 0;
    // The time base arrives as text such as "1/12800".
    ASSERT_EQ(std::sscanf(videoStream["time_base"].get<std::string>().c_str(), "%d/%d", &num, &den), 2);
    auto videoPts = numbers(videoPackets, "pts");
    std::sort(videoPts.begin(), videoPts.end());
    for (size_t k = 0; k < videoPts.size(); ++k)
        EXPECT_EQ((videoPts[k] - videoPts[0]) * num * 25, int64_t(k) * den) << "frame " << k;

    const auto& tags = info["format"]["tags"];
    EXPECT_EQ(tags.value("title", ""), "Trip");
    EXPECT_EQ(tags.value("artist", ""), "Ann");
    // "comment" came only from the xmetadata key, which must not reach the file.
    EXPECT_FALSE(tags.contains("comment"));
}

// The ipod case does not close explicitly, so it tests the trailer written on release. Each test
// is named after its container.
INSTANTIATE_TEST_SUITE_P(Presets, Container, testing::Values(
    container_case{"mp4", "libx264", "aac", 44100, "h264", "aac", false, true},
    container_case{"ipod", "libx264", "aac", 44100, "h264", "aac", false, false},
    container_case{"avi", "mpeg2video", "libmp3lame", 44100, "mpeg2video", "mp3", false, true},
    container_case{"dvd", "mpeg2video", "mp2", 48000, "mpeg2video", "mp2", true, true}),
    [](const testing::TestParamInfo<container_case>& info) { return std::string(info.param.container); });

namespace {

// A packet of `size` bytes of `value`.
media::media_packet_ptr bytesPacket(int size, uint8_t value)
{
    std::vector<uint8_t> bytes(size_t(size), value);
    // av_packet_alloc gives an empty packet; av_new_packet then allocates size bytes, which the
    // copy fills.
    auto ffPacket = boost::shared_ptr<AVPacket>(av_packet_alloc(), media::ffmpeg::packet_free());
    av_new_packet(ffPacket.get(), size);
    std::copy(bytes.begin(), bytes.end(), ffPacket->data);
    return boost::make_shared<media::ff_media_packet>(ffPacket);
}

// An opened mpeg2video encoder for muxers that need one stream.
boost::shared_ptr<media::video_encoder_queue> smallVideoEncoder()
{
    // It is not yet opened; callers pass its context to a muxer first and then open it.
    return media::video_encoder_creator::create("orvane/ffmpeg",
                                                framory::test::videoSettings("mpeg2video", 64, 48, 25));
}

// Writes a few frames of `video` to stream 0 of `muxer`.
void writeFrames(media::video_encoder_queue& video, media::media_muxer& muxer, int count)
{
    for (int k = 0; k < count; ++k)
        video.send_video(framory::test::timed(framory::test::yuvFrame(64, 48, k), frameMs, k * frameMs));
    // A null frame drains the encoder, so every packet reaches stream 0.
    video.send_video(media::video_encoder_queue::timed_frame_ptr());
    while (auto packet = video.receive_packet())
        muxer.write_packet(packet, 0);
}

} // namespace

TEST(MediaMuxerCreator, FormatNames)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("out");
    // Names fail in the creator when they are a bare prefix, an unknown orvane name, a name with
    // no prefix, empty, or in the wrong case.
    for (const char* name : {"ffmpeg", "orvane", "orvane/raw", "mp4", "", "Ffmpeg/mp4"})
        EXPECT_THROW(media::media_muxer_creator::create(name, path), media::media_muxer_creator::error_invalid_format)
            << name;
    // A known prefix with an unknown container fails later, with the muxer's own error type.
    EXPECT_THROW(media::media_muxer_creator::create("ffmpeg/no-such-container", path),
                 media::media_muxer::error_invalid_format);
    // Text after the container name is ignored.
    EXPECT_TRUE(media::media_muxer_creator::create("ffmpeg/mp4/ignored", path));
}

TEST(MediaMuxer, GlobalHeadersOnlyWhereTheContainerWantsThem)
{
    // mp4 wants global headers and avi does not; creating the muxer alone sets or leaves the flag
    // on both contexts.
    for (const auto& [container, wanted] : {std::pair<const char*, bool>{"mp4", true}, {"avi", false}}) {
        // Blank contexts with no codec are enough for the flag check.
        media::ffmpeg::codec_context_ptr video(avcodec_alloc_context3(nullptr));
        media::ffmpeg::codec_context_ptr audio(avcodec_alloc_context3(nullptr));
        framory::test::TempDir dir;
        media::media_muxer_creator::create(std::string("ffmpeg/") + container, dir.file("out"),
                                           {video.get(), audio.get()});
        EXPECT_EQ(bool(video->flags & AV_CODEC_FLAG_GLOBAL_HEADER), wanted) << container;
        EXPECT_EQ(bool(audio->flags & AV_CODEC_FLAG_GLOBAL_HEADER), wanted) << container;
    }
}

TEST(MediaMuxer, MisuseIsRefused)
{
    framory::test::TempDir dir;
    auto video = smallVideoEncoder();
    auto muxer = media::media_muxer_creator::create("ffmpeg/avi", dir.file("out.avi"), {video->get_private_data()});
    video->open();
    try {
        muxer->write_packet(bytesPacket(4, 1), 0);
        FAIL();
    } catch (const media::media_muxer::error& e) {
        // Writing before open fails with the generic muxer error.
        EXPECT_STREQ(e.what(), "muxer : failed");
    }
    muxer->open();
    // With one context, stream index 1 is out of range, and -1 is rejected too; both throw
    // invalid_argument.
    EXPECT_THROW(muxer->write_packet(bytesPacket(4, 1), 1), orvane::errors::invalid_argument);
    EXPECT_THROW(muxer->write_packet(bytesPacket(4, 1), -1), orvane::errors::invalid_argument);
    muxer->write_packet(media::media_packet_ptr(), 0);   // ignored
    writeFrames(*video, *muxer, 3);
    muxer->close();
    muxer->close();   // nothing more to do
    // After close, setting metadata and writing are both refused.
    EXPECT_THROW(muxer->set_metadata(metadata()), media::media_muxer::error);
    EXPECT_THROW(muxer->write_packet(bytesPacket(4, 1), 0), media::media_muxer::error);

    // A context count that does not match the streams, and a folder that is not there.
    auto missing = media::media_muxer_creator::create("ffmpeg/avi", dir.file("none/out.avi"), {video->get_private_data()});
    // Opening fails with error_create_file, because the folder does not exist.
    EXPECT_THROW(missing->open(), media::media_muxer::error_create_file);
}

TEST(MediaMuxer, FullDiskIsReportedByClose)
{
    // /dev/full accepts an open but fails every write for lack of space.
    ASSERT_TRUE(boost::filesystem::exists("/dev/full")) << "no /dev/full: the full disk cannot be played";
    // Without flushes the whole small file stays in FFmpeg's buffer until the trailer.
    const auto noFlush = media_settings::create("ffmpeg/muxer/flush_packets[int]", "0");
    auto video = smallVideoEncoder();
    auto muxer = media::media_muxer_creator::create("ffmpeg/avi", "/dev/full", {video->get_private_data()});
    video->open();
    muxer->set_options(noFlush);
    muxer->open();
    writeFrames(*video, *muxer, 3);
    // close writes the trailer, whose flush hits the full device and throws error_write_trailer.
    EXPECT_THROW(muxer->close(), media::media_muxer::error_write_trailer);

    // Released without close, the failure is logged.
    framory::test::LogCapture errors(orvane::orv_log_error);
    auto unclosed = media::media_muxer_creator::create("ffmpeg/avi", "/dev/full", {video->get_private_data()});
    unclosed->set_options(noFlush);
    unclosed->open();
    // Releasing an opened, unclosed muxer closes it in the destructor, which logs the failure
    // instead of throwing.
    unclosed.reset();
    EXPECT_NE(errors.text().find("[media_muxer::~media_muxer] close failed"), std::string::npos) << errors.text();
}

TEST(MediaMuxer, PathsAreFilesEvenWhenTheyLookLikeProtocols)
{
    framory::test::TempDir dir;
    const auto previous = boost::filesystem::current_path();
    boost::filesystem::current_path(dir.path());
    auto video = smallVideoEncoder();
    // "pipe:1" is passed as a path; the muxer must create a file of that name in the current
    // folder.
    auto muxer = media::media_muxer_creator::create("ffmpeg/avi", "pipe:1", {video->get_private_data()});
    video->open();
    muxer->open();
    writeFrames(*video, *muxer, 3);
    muxer->close();
    // The working folder is restored before the check, so later tests are not affected.
    boost::filesystem::current_path(previous);
    EXPECT_GT(boost::filesystem::file_size(dir.path() / "pipe:1"), 0u);
}

TEST(RawFile, AppendsEveryPacketsBytes)
{
    framory::test::TempDir dir;
    // None of these folders exists yet; the raw muxer creates them on open.
    const std::string path = dir.file("made/on/the/way/frames.ppm");
    auto muxer = media::media_muxer_creator::create("orvane/ppm", path, {nullptr});
    muxer->open();
    muxer->write_packet(bytesPacket(10, 1), 0);
    // The stream index is not checked: 7 and the default index both append.
    muxer->write_packet(bytesPacket(20, 2), 7);
    muxer->write_packet(bytesPacket(5, 3));
    EXPECT_THROW(muxer->set_options(media_settings::create()), orvane::errors::not_implemented);
    EXPECT_THROW(muxer->set_metadata(metadata()), orvane::errors::not_implemented);
    muxer->close();
    // 10 + 20 + 5 = 35 bytes.
    EXPECT_EQ(boost::filesystem::file_size(path), 35u);
    // After close, writes throw unexpected.
    EXPECT_THROW(muxer->write_packet(bytesPacket(10, 1), 0), orvane::errors::unexpected);

    // A folder given as the path cannot be opened as a file.
    EXPECT_THROW(media::media_muxer_creator::create("orvane/ppm", dir.path().string()),
                 media::media_muxer::error_create_file);
}
