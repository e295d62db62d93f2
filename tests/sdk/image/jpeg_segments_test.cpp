/*
 * Tests the libexif-style JPEG segment container in jpeg_segments.h: loading from a file or from
 * memory, setting EXIF data, saving to a file or to a malloc'd buffer, and dumping or naming
 * markers. The fixture file has XMP and a comment but no EXIF, so every round trip can be checked
 * segment by segment against the input with segmentsOf. Saving must place new EXIF directly after
 * SOI, and must report failure when the EXIF cannot be serialised.
 */
#include "image/jpeg_segments.h"

#include "tagged_jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace framory::test;

namespace {

using JpegDataPtr = std::unique_ptr<JPEGData, decltype(&jpeg_data_unref)>;

// A JPEG without EXIF but with an XMP APP1 and a comment.
std::string makeXmpJpeg(const TempDir& dir)
{
    const std::string path = dir.file("xmp.jpg");
    // wrjpgcom writes the commented JPEG to its output, which peer returns and writeFile stores;
    // exiftool then adds the XMP to that file in place.
    writeFile(path, peer({"wrjpgcom", "-comment", "note", makeJpeg(dir, "plain.jpg")}));
    peer({"exiftool", "-q", "-overwrite_original", "-XMP:Title=title", path});
    return path;
}

TEST(JpegSegments, FileRoundTripKeepsEveryByteOfAFileWithoutExif)
{
    TempDir dir;
    const std::string path = makeXmpJpeg(dir);
    JpegDataPtr jpeg(jpeg_data_new(), &jpeg_data_unref);
    ASSERT_EQ(jpeg_data_load_file(jpeg.get(), path.c_str()), 1);
    EXPECT_EQ(jpeg_data_get_exif_data(jpeg.get()), nullptr) << "XMP is not EXIF";

    const std::string copy = dir.file("copy/copy.jpg");
    // The copy's folder does not exist yet, so the save has to create it; the bytes must match the
    // source exactly.
    ASSERT_EQ(jpeg_data_save_file(jpeg.get(), copy.c_str()), 1);
    EXPECT_EQ(readFile(copy), readFile(path));

    // The same object is reused: a load from a missing file returns 0.
    EXPECT_EQ(jpeg_data_load_file(jpeg.get(), dir.file("missing.jpg").c_str()), 0);
}

TEST(JpegSegments, NewExifGoesAfterSoiAndXmpStays)
{
    TempDir dir;
    const std::string path = makeXmpJpeg(dir);
    JpegDataPtr jpeg(jpeg_data_new_from_file(path.c_str()), &jpeg_data_unref);
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new(), &exif_data_unref);
    // An empty ExifData is enough to make the save emit an EXIF segment.
    jpeg_data_set_exif_data(jpeg.get(), exif.get());
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    jpeg_data_save_data(jpeg.get(), &bytes, &size);
    // The buffer from jpeg_data_save_data is released with std::free.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owner(bytes, &std::free);
    ASSERT_NE(bytes, nullptr);

    std::vector<Segment> after = segmentsOf(std::string(bytes, bytes + size));
    const std::vector<Segment> before = segmentsOf(readFile(path));
    ASSERT_GT(after.size(), 1u);
    EXPECT_TRUE(isExifSegment(after[1]));
    after.erase(after.begin() + 1);
    EXPECT_EQ(after, before);
}

// libexif's allocator that fails once told to.
struct FailingMemory {
    static bool failing;
    // calloc gives zeroed memory; while failing is set, both functions return nullptr.
    static void* alloc(ExifLong size) { return failing ? nullptr : std::calloc(size, 1); }
    static void* realloc(void* p, ExifLong size) { return failing ? nullptr : std::realloc(p, size); }
};
bool FailingMemory::failing = false;

TEST(JpegSegments, ExifThatCannotBeSerialisedFailsTheSave)
{
    TempDir dir;
    JpegDataPtr jpeg(jpeg_data_new_from_file(makeXmpJpeg(dir).c_str()), &jpeg_data_unref);
    ExifMem* mem = exif_mem_new(&FailingMemory::alloc, &FailingMemory::realloc, &std::free);
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new_mem(mem), &exif_data_unref);
    // The ExifData holds its own reference to mem, so the local one is dropped here.
    exif_mem_unref(mem);
    jpeg_data_set_exif_data(jpeg.get(), exif.get());
    // Allocation fails only around the save, so creating and attaching the EXIF succeed and only
    // its serialisation fails.
    FailingMemory::failing = true;
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    jpeg_data_save_data(jpeg.get(), &bytes, &size);
    FailingMemory::failing = false;
    // std::free(nullptr) does nothing, so this is also harmless when the save produced no buffer.
    std::free(bytes);
    // A failed save must return no buffer at all, not the segments without their EXIF.
    EXPECT_EQ(bytes, nullptr) << "the tags were dropped and the save reported success";
}

TEST(JpegSegments, DumpNamesEverySegment)
{
    TempDir dir;
    JpegDataPtr jpeg(jpeg_data_new_from_file(makeJpeg(dir, "plain.jpg").c_str()), &jpeg_data_unref);
    testing::internal::CaptureStdout();
    jpeg_data_dump(jpeg.get());
    const std::string dump = testing::internal::GetCapturedStdout();
    // rfind at offset 0 tests whether the dump starts with that header.
    EXPECT_EQ(dump.rfind("Dumping JPEG data (", 0), 0u) << dump;
    for (const char* line : {"Section 0 (marker 0xd8 - SOI):\n  Description: Start of image\n",
                             "Section 1 (marker 0xe0 - APP0):\n  Description: Application segment 0\n  Size: 14\n"
                             "  Unknown content.\n",
                             "(marker 0xc0 - SOF0):\n  Description: Encoding (baseline)\n",
                             "(marker 0xd9 - EOI):\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}

TEST(JpegSegments, MarkerNamesFollowTheStandard)
{
    const struct {
        int marker;
        const char* name;
        const char* description;
    } cases[] = {{0xC0, "SOF0", "Encoding (baseline)"}, {0xC4, "DHT", "Define Huffman table"},
                 {0xCF, "SOF15", "Encoding (differential lossless, arithmetic)"}, {0xD7, "RST7", "Restart 7"},
                 {0xDB, "DQT", "Define quantization table"}, {0xE1, "APP1", "Application segment 1"},
                 {0xFD, "JPG13", "Extension 13"}, {0xFE, "COM", "Comment"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(jpeg_marker_get_name(c.marker), c.name);
        EXPECT_STREQ(jpeg_marker_get_description(c.marker), c.description);
    }
    // 0x00 and 0xBF lie outside the marker table and 0xFF is no marker, so no name or description
    // exists for them.
    for (int other : {0x00, 0xBF, 0xFF}) {
        EXPECT_EQ(jpeg_marker_get_name(other), nullptr);
        EXPECT_EQ(jpeg_marker_get_description(other), nullptr);
    }
}

} // namespace
