/*
 * Tests the MD5 hashing and checking output streams. Bytes written to a HashOutputStream must
 * reach the wrapped target unchanged, and its digest must match the md5sum tool's. A
 * CheckedOutputStream, given an expected digest as hex text or as 16 raw bytes, must report
 * whether the written data matches it. The helpers write std::string data through the stream
 * interface, render digests as lowercase hex, run md5sum on a file, and record what a wrapped sink
 * receives.
 */
#include "http/FileStream.h"
#include "orvane/output_stream.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/algorithm/hex.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>

using orvane::CheckedOutputStream;
using orvane::HashOutputStream;
using orvane::OutputStream;

namespace {

// Renders the digest as lowercase hex, two characters per byte, so it compares directly with
// md5sum's output and the literal digests below.
std::string toHex(const std::vector<unsigned char>& digest)
{
    std::string hex;
    boost::algorithm::hex_lower(digest.begin(), digest.end(), std::back_inserter(hex));
    return hex;
}

// Takes the text by value because write takes a non-const char pointer; returns the count the
// stream reports as written.
size_t writeText(OutputStream& stream, std::string text)
{
    return stream.write(text.size(), text.data());
}

// md5sum's digest of a file.
std::string md5sumOf(const std::string& path)
{
    // -b reads the file in binary mode; the digest is the first 32 characters of the output,
    // before the file name. A non-zero exit fails the test and shows the tool's error text.
    const auto result = framory::test::runProcess({"md5sum", "-b", path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output.substr(0, 32);
}

// A sink that keeps what it is given, to see that the bytes pass through.
struct Collector : OutputStream {
    // Appends every byte, embedded NULs included, and reports the whole size as written.
    size_t write(size_t size, char* data) override
    {
        bytes.append(data, size);
        return size;
    }
    void close() override { ++closes; }
    void flush() override { ++flushes; }
    std::string bytes;
    // Counted so a test can check that flush and close each reach the target exactly once.
    int closes = 0, flushes = 0;
};

} // namespace

TEST(Md5HashStream, AgreesWithMd5sumOnSmallInputs)
{
    framory::test::TempDir dir;
    // The third text is 1006 bytes: 1000 'x' then six bytes whose second is a NUL, kept because
    // the length is given, so hashing must not stop at a zero byte; the empty text checks the
    // digest of no data.
    for (const std::string& text : {std::string(), std::string("abc"), std::string(1000, 'x') + std::string("\n\0tail", 6)}) {
        // The temporary ofstream is flushed and closed at the end of this statement, before md5sum
        // reads the file.
        std::ofstream(dir.file("input"), std::ios::binary) << text;
        // With an empty target the stream only hashes, yet write must still report every byte.
        auto stream = HashOutputStream::createMd5HashStream({});
        EXPECT_EQ(writeText(*stream, text), text.size());
        EXPECT_EQ(toHex(stream->hash()), md5sumOf(dir.file("input"))) << text.size() << " bytes";
    }
}

TEST(Md5HashStream, HashCanBeAskedAgainAndGoesOn)
{
    auto target = boost::make_shared<Collector>();
    auto stream = HashOutputStream::createMd5HashStream(target);
    writeText(*stream, "ab");
    // The digest of the bytes so far; asking twice gives the same answer and must not end the
    // hash, since more data follows.
    const auto first = stream->hash();
    EXPECT_EQ(stream->hash(), first);
    writeText(*stream, "c");
    EXPECT_EQ(toHex(stream->hash()), "900150983cd24fb0d6963f7d28e17f72");   // RFC 1321: "abc"
    // flush and close go through to the target once each, and the bytes arrive unchanged.
    stream->flush();
    stream->close();
    EXPECT_EQ(target->bytes, "abc");
    EXPECT_EQ(target->flushes, 1);
    EXPECT_EQ(target->closes, 1);
}

TEST(Md5HashStream, AgreesWithMd5sumOnALargeFileWrittenInUnevenPieces)
{
    // 100 MB of a cheap pseudo-random pattern, written through the hashing
    // stream into a file stream, in pieces that do not line up with MD5's
    // 64-byte blocks.
    framory::test::TempDir dir;
    const std::string path = dir.file("large.bin");
    auto stream = HashOutputStream::createMd5HashStream(boost::make_shared<orvane::FileStream>(path, 0));
    std::vector<char> piece(1 << 20);
    // The seed must be non-zero, since the three shift-and-xor steps below keep a zero state at
    // zero forever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    size_t total = 0;
    // Piece sizes run 1, 8, 57, 400, 2801, ... (times 7 modulo 1048575, plus 1), so each lies
    // between 1 and 1048575 and fits the 1 MiB buffer; the loop ends after the piece that brings
    // the total to 100 MiB or more.
    for (size_t size = 1; total < 100u << 20; size = size * 7 % (piece.size() - 1) + 1) {
        for (size_t i = 0; i < size; i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Eight bytes of state per step; the last step copies only the size-i bytes left, so a
            // size of 57 ends with one byte.
            std::memcpy(&piece[i], &state, std::min<size_t>(8, size - i));
        }
        ASSERT_EQ(stream->write(size, piece.data()), size);
        total += size;
    }
    // Closed first so the file is complete before md5sum reads it.
    stream->close();
    EXPECT_EQ(toHex(stream->hash()), md5sumOf(path));
}

TEST(Md5CheckStream, PassesOnlyForTheDigestOfTheData)
{
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
    auto matching = CheckedOutputStream::createMd5CheckStream({}, abc);
    EXPECT_EQ(writeText(*matching, "abc"), 3u);
    EXPECT_TRUE(matching->check());

    // Upper-case hex is accepted the same as lower-case.
    auto upperCase = CheckedOutputStream::createMd5CheckStream({}, "900150983CD24FB0D6963F7D28E17F72");
    writeText(*upperCase, "abc");
    EXPECT_TRUE(upperCase->check());

    auto target = boost::make_shared<Collector>();
    // Last hex digit off by one: check fails, but the data still passes through to the target.
    auto wrong = CheckedOutputStream::createMd5CheckStream(target, "900150983cd24fb0d6963f7d28e17f73");
    writeText(*wrong, "abc");
    EXPECT_FALSE(wrong->check());
    EXPECT_EQ(target->bytes, "abc");

    std::array<unsigned char, 16> emptyDigest = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                                 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    // The expected digest can also be given as 16 raw bytes; here check is asked before anything
    // is written.
    EXPECT_TRUE(CheckedOutputStream::createMd5CheckStream({}, emptyDigest)->check());
}

TEST(Md5CheckStream, RejectsExpectedTextThatIsNotSixteenHexBytes)
{
    struct Case {
        std::string text;
        const char* message;
    };
    // Odd-length text fails in the hex conversion itself, with its own message, before any check
    // on the digest's size or characters.
    const char* const oddLength = "HexToBytes: invalid hex string";
    const char* const notADigest = "CheckedOutputStream::createMd5CheckStream: invalid hex string";
    // Even-length text that is not exactly 32 hex characters: 15 bytes, none, 17 bytes, non-hex
    // letters, a space, a leading plus sign.
    const Case cases[] = {
        {std::string(31, 'a'), oddLength},
        {std::string(30, 'a'), notADigest},
        {"", notADigest},
        {std::string(34, 'a'), notADigest},
        {"zz0150983cd24fb0d6963f7d28e17f72", notADigest},
        {"900150983cd24fb0d6963f7d28e17f 2", notADigest},
        {"+9000150983cd24fb0d6963f7d28e17f", notADigest},
    };
    for (const Case& c : cases) {
        try {
            CheckedOutputStream::createMd5CheckStream({}, c.text);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}
