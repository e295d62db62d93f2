/*
 * Checks media_splitter, which opens a file or a caller's InputStream through FFmpeg, reads
 * packets in order and describes the file and its streams. Packet counts are checked against what
 * the ffprobe tool counts in the same fixture. A stream served from memory lets a test feed bytes
 * and make a read fail partway. The tests cover errors carrying errno, the end flag across a seek,
 * metadata on each packet, list formats that must not open other inputs, unusual file names, and
 * reading from a caller's stream.
 */
#include "support/media_fixtures.h"
#include "orvane/media/media_splitter.h"
#include "support/file_contents.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstring>

namespace media = orvane::media;
using framory::test::mediaFixture;
using framory::test::readFile;
using framory::test::runProcess;
using framory::test::writeFile;
using media::media_packet_ptr;
using media::media_splitter;
using media::media_splitter_creator;

namespace {

// Reads the errno attached to a boost exception, or 0 when none is attached, so a missing code
// fails the comparison instead of dereferencing null.
template <typename Error>
int errnoOf(const Error& e)
{
    const int* code = boost::get_error_info<boost::errinfo_errno>(e);
    return code ? *code : 0;
}


// The packets ffprobe counts in `path`.
size_t probePacketCount(const std::string& path)
{
    // ffprobe prints one line per packet, holding only its stream index with no prefix, so
    // counting newlines gives the packet count.
    const auto result =
        runProcess({"ffprobe", "-v", "error", "-show_entries", "packet=stream_index", "-of", "csv=p=0", path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    size_t lines = 0;
    for (char c : result.output)
        lines += c == '\n';
    return lines;
}

// read_packet returns a null pointer at the end, and every non-null packet is counted. An error
// thrown while reading passes straight to the caller.
size_t countPackets(media_splitter& splitter)
{
    size_t count = 0;
    while (splitter.read_packet())
        ++count;
    return count;
}

// Serves bytes from memory; fails with EIO once `failAt` bytes were served.
class MemoryStream : public media::InputStream {
public:
    // A failAt equal to the byte count never fails, because the end-of-file check comes first.
    MemoryStream(std::string bytes, size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}

    int read(uint8_t* buffer, int size) override
    {
        // The end check comes before the failure check, so reaching the last byte gives
        // AVERROR_EOF rather than EIO.
        if (at_ >= bytes_.size())
            return AVERROR_EOF;
        if (at_ >= failAt_)
            return AVERROR(EIO);
        // The read is limited by the request, the bytes left and the bytes before failAt. With 100
        // bytes, failAt 50, position 40 and a request of 32, n is 10, and the next read returns
        // EIO.
        const size_t n = std::min({size_t(size), bytes_.size() - at_, failAt_ - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return int(n);
    }
    int64_t seek(int64_t offset, int whence) override
    {
        // Any whence other than SEEK_CUR or SEEK_END counts from 0. A target before the start
        // returns -1 and keeps the position.
        const int64_t base = whence == SEEK_CUR ? int64_t(at_) : whence == SEEK_END ? int64_t(bytes_.size()) : 0;
        if (base + offset < 0)
            return -1;
        at_ = size_t(base + offset);
        return int64_t(at_);
    }
    int64_t get_size() override { return int64_t(bytes_.size()); }

private:
    std::string bytes_;
    size_t failAt_;
    size_t at_ = 0;
};

} // namespace

TEST(MediaSplitter, MissingFileFailsWithErrnoOfFfmpeg)
{
    try {
        // A missing path must throw failure with errno ENOENT attached.
        media_splitter_creator::create("/nonexistent/folder/music.mp3");
        FAIL() << "opened a missing file";
    } catch (const orvane::errors::failure& e) {
        // The message is matched exactly as spelled.
        EXPECT_STREQ(e.what(), "could't open file");
        EXPECT_EQ(errnoOf(e), ENOENT);
    }
}

TEST(MediaSplitter, ReadsToTheEndAndAgainAfterSeek)
{
    const std::string path = mediaFixture("sine.wav");
    auto splitter = media_splitter_creator::create(path.c_str());
    EXPECT_FALSE(splitter->is_eof());

    media_packet_ptr first = splitter->read_packet();
    ASSERT_TRUE(first);
    EXPECT_FALSE(splitter->is_eof());
    // The first packet was already read, so the remaining packets plus one must equal ffprobe's
    // count. is_eof turns true only after read_packet has returned null.
    EXPECT_EQ(countPackets(*splitter) + 1, probePacketCount(path));
    EXPECT_TRUE(splitter->is_eof());
    EXPECT_FALSE(splitter->read_packet());
    EXPECT_TRUE(splitter->is_eof());

    // A packet owns its bytes: it survives the reads and the seek.
    const std::string firstBytes(reinterpret_cast<const char*>(first->get_data()), size_t(first->get_size()));
    // seek(0) does not clear the end flag. Only the next read that returns a packet clears it.
    splitter->seek(0);
    EXPECT_TRUE(splitter->is_eof()) << "a seek leaves the end flag to the next read";
    media_packet_ptr again = splitter->read_packet();
    ASSERT_TRUE(again);
    EXPECT_FALSE(splitter->is_eof());
    EXPECT_EQ(again->get_stream_index(), first->get_stream_index());
    EXPECT_EQ(again->get_pts(), first->get_pts());
    // Both packets are compared after the further reads and the seek, which shows that each packet
    // holds its own copy of its bytes.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(again->get_data()), size_t(again->get_size())) == firstBytes);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(first->get_data()), size_t(first->get_size())) == firstBytes);
}

TEST(MediaSplitter, PacketsCarryTheirStreamsTypeTimeBaseAndRate)
{
    const std::string path = mediaFixture("av.mkv");
    auto splitter = media_splitter_creator::create(path.c_str());
    bool sawVideo = false, sawAudio = false;
    while (media_packet_ptr packet = splitter->read_packet()) {
        // The packet's stream index picks its stream. The packet's media type, time base and frame
        // rate must match that stream's.
        const auto stream = splitter->get_stream_info(unsigned(packet->get_stream_index()));
        EXPECT_EQ(packet->get_media_type(), stream->get_decoder_info()->get_codec_type());
        EXPECT_EQ(packet->get_time_base(), stream->get_time_base());
        EXPECT_EQ(packet->get_frame_rate(), stream->get_frame_rate());
        sawVideo |= packet->get_media_type() == media::orv_media_type_video;
        sawAudio |= packet->get_media_type() == media::orv_media_type_audio;
    }
    EXPECT_TRUE(sawVideo && sawAudio);
}

TEST(MediaSplitter, DescribesTheFileAndItsStreams)
{
    const std::string path = mediaFixture("av.mkv");
    auto splitter = media_splitter_creator::create(path.c_str());
    auto file = splitter->get_file_info();
    EXPECT_EQ(file, splitter->get_file_info());
    // The path is plain ASCII, so widening it byte by byte gives the expected wide name.
    EXPECT_EQ(file->get_file_name(), std::wstring(path.begin(), path.end()));
    EXPECT_EQ(file->get_streams_count(), 2u);
    EXPECT_EQ(file->get_format_name(), "matroska,webm");
    // The file's time base is microseconds, so a duration of about two seconds is 2e6, within 50
    // ms.
    EXPECT_EQ(file->get_time_base(), (orvane::orv_rational_t{1, 1000000}));
    EXPECT_EQ(file->get_file_size(), 0);
    EXPECT_NEAR(double(file->get_duration()), 2e6, 5e4);

    for (unsigned i = 0; i < 2; ++i) {
        auto stream = splitter->get_stream_info(i);
        EXPECT_EQ(stream->get_index(), int(i));
        EXPECT_EQ(stream->get_language(), "");
        EXPECT_EQ(stream->get_decoder_info(), stream->get_decoder_info());
        // Matroska streams carry no duration: the file's, in the stream's time base.
        const auto tb = stream->get_time_base();
        // Worked example: a file duration of 2e6 µs is 2 s, and in a stream time base of 1/1000
        // that gives 2 * 1000 / 1 + 0.5, truncated to 2000.
        EXPECT_EQ(stream->get_duration(),
                  int64_t(tb.den * (double(file->get_duration()) / 1e6) / tb.num + 0.5));
    }
    auto video =
        boost::dynamic_pointer_cast<media::video_decoder_info>(splitter->get_stream_info(0)->get_decoder_info());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->get_width(), 160);
    EXPECT_EQ(video->get_height(), 120);
    auto audio =
        boost::dynamic_pointer_cast<media::audio_decoder_info>(splitter->get_stream_info(1)->get_decoder_info());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->get_sample_rate(), 48000);
    EXPECT_EQ(audio->get_channels_count(), 2);
    EXPECT_EQ(audio->get_channel_layout(), 3);
    EXPECT_EQ(audio->get_sample_format(), media::orv_sample_fmt_fltp);

    // Only indexes 0 and 1 exist, so index 2 throws invalid_argument.
    EXPECT_THROW(splitter->get_stream_info(2), orvane::errors::invalid_argument);
}

// A playlist or list file must not make FFmpeg read any other input.
TEST(MediaSplitter, ListFilesCannotOpenOtherInputs)
{
    // An HLS playlist and an ffconcat list both name other.wav in the same folder. The test passes
    // if opening throws or if reading gives no packets.
    framory::test::TempDir dir;
    writeFile(dir.file("other.wav"), readFile(mediaFixture("sine.wav")));
    const std::string hls = dir.file("list.m3u8");
    writeFile(hls, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nother.wav\n#EXT-X-ENDLIST\n");
    const std::string concat = dir.file("list.ffconcat");
    writeFile(concat, "ffconcat version 1.0\nfile 'other.wav'\n");

    for (const std::string& list : {hls, concat}) {
        SCOPED_TRACE(list);
        size_t packets = 0;
        try {
            auto splitter = media_splitter_creator::create(list.c_str());
            packets = countPackets(*splitter);
        } catch (const std::exception&) {
            // Refusing to open is as good as giving nothing.
        }
        EXPECT_EQ(packets, 0u);
    }
}

TEST(MediaSplitter, OpensNamesThatAreNotUtf8OrLookLikeUrls)
{
    framory::test::TempDir dir;
    const std::string bytes = readFile(mediaFixture("sine.wav"));
    // One name holds the byte 0xFF, which is not valid UTF-8. The other begins with "http:" as a
    // URL would. Both must open as local files and give packets.
    for (const std::string& name : {std::string("a\xff" "b.wav"), std::string("http:x.wav")}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        auto splitter = media_splitter_creator::create(path.c_str());
        EXPECT_GT(countPackets(*splitter), 0u);
    }
    // The wide name skips what is not UTF-8 instead of losing the whole name.
    auto splitter = media_splitter_creator::create(dir.file("a\xff" "b.wav").c_str());
    const std::wstring name = splitter->get_file_info()->get_file_name();
    // The 0xFF byte is dropped from the wide name, leaving "ab.wav" at its end.
    EXPECT_EQ(name.substr(name.size() - 6), L"ab.wav");
}

TEST(MediaSplitter, ReadsACallersStream)
{
    const std::string bytes = readFile(mediaFixture("sine.wav"));
    // failAt equals the size, so no error is injected. With an empty format name the format is
    // still found as "wav", and the name reported is "inputstream".
    auto splitter = media_splitter_creator::create(boost::make_shared<MemoryStream>(bytes, bytes.size()), "");
    EXPECT_EQ(splitter->get_file_info()->get_file_name(), L"inputstream");
    EXPECT_EQ(splitter->get_file_info()->get_format_name(), "wav");
    EXPECT_EQ(countPackets(*splitter), probePacketCount(mediaFixture("sine.wav")));
    EXPECT_TRUE(splitter->is_eof());
}

TEST(MediaSplitter, AReadErrorIsNotTheEnd)
{
    const std::string bytes = readFile(mediaFixture("sine.wav"));
    // The stream fails halfway. The read error must reach the caller as media_splitter::error
    // carrying EIO, with is_eof still false, so a failure is never taken for the end.
    auto splitter = media_splitter_creator::create(boost::make_shared<MemoryStream>(bytes, bytes.size() / 2), "wav");
    try {
        countPackets(*splitter);
        FAIL() << "a read error ended the file quietly";
    } catch (const media_splitter::error& e) {
        EXPECT_EQ(errnoOf(e), EIO);
        EXPECT_FALSE(splitter->is_eof());
    }
}
