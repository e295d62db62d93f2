/*
 * Tests JpegRewrite::jpegRewrite(source, destination), which re-encodes a JPEG without changing
 * its pixels. The output is compared with djpeg's decoded PNM of the input and with the APP and
 * COM segments of jpegtran's -copy all output. The tests cover rewriting in place across several
 * encodings, output that grows past the source size, a new destination folder, and broken or
 * oversized sources. On every tested failure it returns false and neither changes nor creates any
 * file.
 */
#include "orvane/image/jpeg_rewrite.h"

#include "tagged_jpeg_fixtures.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using orvane::image::JpegRewrite;
using namespace framory::test;

namespace {

// Keeps only COM (0xFE) and the APP0 to APP15 markers (0xE0 to 0xEF), the segments a rewrite must
// carry over.
std::vector<Segment> markerSegments(const std::string& path)
{
    std::vector<Segment> segments = segmentsOf(readFile(path));
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const Segment& s) { return !(s.marker == 0xFE || (s.marker & 0xF0) == 0xE0); }),
                   segments.end());
    return segments;
}

std::vector<int> markersOf(const std::vector<Segment>& segments)
{
    std::vector<int> markers;
    for (const Segment& segment : segments)
        markers.push_back(segment.marker);
    return markers;
}

class RewriteInPlace : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RewriteInPlace, KeepsThePixelsAndTheSegmentsInOrder)
{
    TempDir dir;
    const std::string path = makeTaggedJpeg(dir, "photo.jpg", GetParam());
    // djpeg's PNM output is compared byte for byte, so the rewrite must keep the decoded pixels
    // exactly.
    const std::string pixels = peer({"djpeg", "-pnm", path});
    const std::string reference = dir.file("reference.jpg");
    peer({"jpegtran", "-copy", "all", "-outfile", reference, path});
    const std::vector<Segment> source = markerSegments(path);
    // The fixture must provide APP0, APP1, APP2 and COM in this order; otherwise the order check
    // below would prove little.
    ASSERT_EQ(markersOf(source), (std::vector<int>{0xE0, 0xE1, 0xE2, 0xFE}));

    // Source and destination are the same path, so the rewrite may only replace the file once its
    // output is complete.
    ASSERT_TRUE(JpegRewrite().jpegRewrite(path, path));

    EXPECT_EQ(peer({"djpeg", "-pnm", path}), pixels);
    EXPECT_EQ(markerSegments(path), markerSegments(reference));
    EXPECT_EQ(markerSegments(path), source);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RewriteInPlace, testing::Values(
    std::vector<std::string>{}, std::vector<std::string>{"-progressive"}, std::vector<std::string>{"-grayscale"},
    std::vector<std::string>{"-sample", "1x1", "-restart", "1"}));

// Optimised tables written again with the standard ones: the stream comes out
// longer than the source, beyond the room first made for it.
TEST(JpegRewrite, KeepsAStreamLongerThanTheSourceWhole)
{
    TempDir dir;
    const std::string path = makeJpeg(dir, "photo.jpg", {"-quality", "100", "-optimize"}, 640, 480);
    const std::string pixels = peer({"djpeg", "-pnm", path});
    const auto sourceSize = boost::filesystem::file_size(path);

    ASSERT_TRUE(JpegRewrite().jpegRewrite(path, path));

    // More than an eighth larger than the source, so the output has to grow past the source size.
    EXPECT_GT(boost::filesystem::file_size(path), sourceSize + sourceSize / 8);
    EXPECT_EQ(peer({"djpeg", "-pnm", path}), pixels);
}

TEST(JpegRewrite, WritesAnotherDestinationAndCreatesItsFolder)
{
    TempDir dir;
    // Large enough for the encoder to grow its output buffer several times.
    const std::string source = makeJpeg(dir, "photo.jpg", {"-quality", "100"}, 640, 480);
    ASSERT_GT(boost::filesystem::file_size(source), 200'000u);
    const std::string destination = dir.file("out/rewritten.jpg");
    ASSERT_TRUE(JpegRewrite().jpegRewrite(source, destination));
    EXPECT_EQ(peer({"djpeg", "-pnm", destination}), peer({"djpeg", "-pnm", source}));
}

TEST(JpegRewrite, FailsWithoutTouchingTheDestination)
{
    TempDir dir;
    const std::string jpeg = readFile(makeTaggedJpeg(dir, "photo.jpg"));
    const std::size_t sos = jpeg.find("\xFF\xDA");
    std::string badFrame = jpeg;
    badFrame[jpeg.find("\xFF\xC0") + 9] = 9;   // a component count the frame header cannot hold
    const std::string brokenSources[] = {
        "not a jpeg",
        jpeg.substr(0, sos + (jpeg.size() - sos) / 2),   // cut inside the image data
        jpeg.substr(0, jpeg.find("\xFF\xDB") + 20),      // cut inside a table
        badFrame,
    };
    for (const std::string& broken : brokenSources) {
        const std::string path = dir.file("broken.jpg");
        writeFile(path, broken);
        EXPECT_FALSE(JpegRewrite().jpegRewrite(path, path));
        EXPECT_EQ(readFile(path), broken);
    }
    // The count must stay at five; any file left by a failed rewrite would raise it.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(dir.path()), {}), 5)
        << "a temporary file was left behind";
}

// The frame header patched to declare width x height.
std::string declaring(std::string jpeg, unsigned width, unsigned height)
{
    // frame is the offset of the 0xFF that starts the SOF0 or SOF2 segment. After the marker, the
    // two length bytes and the precision byte, the height lies big-endian at offsets 5 and 6 and
    // the width at 7 and 8.
    const std::size_t frame = jpeg.find_first_of(std::string("\xC0\xC2", 2), jpeg.find("\xFF\xC")) - 1;
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

// Decompression bombs fail at once: a size above any camera, data that ends
// long before the declared rows, coefficient arrays above libjpeg's limit.
TEST(JpegRewrite, RefusesPhotosDeclaringMoreThanTheyHold)
{
    TempDir dir;
    const std::string baseline = readFile(makeJpeg(dir, "baseline.jpg"));
    const std::string progressive = readFile(makeJpeg(dir, "progressive.jpg", {"-progressive", "-sample", "1x1"}));
    // A 14000 x 14000 image has 14000 x 14000 / 64 = 3,062,500 blocks, and at one bit each that is
    // about 383,000 bytes, under these 500,000.
    const std::string padding(500'000, '\0');   // enough bytes for 14000 x 14000 at a bit a block
    for (const std::string& bomb : {declaring(baseline, 60000, 60000), declaring(baseline, 14000, 14000),
                                    declaring(baseline, 14000, 14000) + padding,
                                    declaring(progressive, 14000, 14000) + padding}) {
        const std::string path = dir.file("bomb.jpg");
        writeFile(path, bomb);
        EXPECT_FALSE(JpegRewrite().jpegRewrite(path, dir.file("out.jpg")));
        // Refusal comes before any output is made, so out.jpg never exists.
        EXPECT_FALSE(boost::filesystem::exists(dir.file("out.jpg")));
    }
}

TEST(JpegRewrite, MissingSourceCreatesNothing)
{
    TempDir dir;
    EXPECT_FALSE(JpegRewrite().jpegRewrite(dir.file("missing.jpg"), dir.file("out/missing.jpg")));
    // A missing source must fail before the destination folder is made.
    EXPECT_FALSE(boost::filesystem::exists(dir.file("out")));
}

} // namespace
