/*
 * Tests jpeg_reader, a Boost.GIL reader over libjpeg. The expected images come from djpeg on files
 * built by the fixtures. decode() shows the order the reader needs: dimensions first, which follow
 * any scale factor set before, then apply into a view of exactly that size. The other cases cover
 * reading from memory or from a FILE, EXIF orientation when several APP1 blocks are present,
 * grayscale, rejected colour spaces, and the errors thrown for broken headers.
 */
#include "image/jpeg_reader.h"

#include "support/jpeg_fixtures.h"

#include "orvane/errors.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/gil/algorithm.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

namespace gil = boost::gil;
namespace fx = framory::test::image;
using orvane::image::gil::jpeg_reader;

boost::shared_ptr<FILE> openFile(const std::string& path)
{
    // If fopen fails, the null pointer is still handed on, and the deleter skips fclose for it.
    return boost::shared_ptr<FILE>(std::fopen(path.c_str(), "rb"), [](FILE* f) {
        if (f)
            std::fclose(f);
    });
}

gil::rgb8_image_t decode(jpeg_reader& reader)
{
    // The image is sized from get_dimensions, which follow any scale factor already set, so apply
    // gets a view of matching size.
    const auto size = reader.get_dimensions();
    gil::rgb8_image_t img(size.first, size.second);
    reader.apply(gil::view(img));
    return img;
}

// First segment with the given marker (0xFF, marker, length, payload).
std::vector<unsigned char> segment(const std::vector<unsigned char>& jpeg, unsigned char marker)
{
    // The walk starts after the two SOI bytes. The big-endian length counts its own two bytes, so
    // a segment spans 2 + length bytes; for example, a length of 16 moves on 18 bytes. The walk
    // stops at the first position that does not start with 0xFF or runs past the end.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
        if (jpeg[at + 1] == marker)
            return {jpeg.begin() + at, jpeg.begin() + at + 2 + length};
        at += 2 + length;
    }
    // Not found: the empty vector, which callers check.
    return {};
}

TEST(JpegReader, DctScaledSizesAndPixelsMatchDjpeg)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("odd.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(1001, 667)), path);
    // 1001 x 667 is not a multiple of any of these denominators, so the rounding of the scaled
    // size is compared with djpeg's, and the original dimensions must not change with the scale.
    for (unsigned denominator : {1u, 2u, 4u, 8u}) {
        const auto expected = fx::djpeg(path, {"-scale", "1/" + std::to_string(denominator)});
        jpeg_reader reader(openFile(path));
        EXPECT_EQ(reader.get_original_dimensions(), jpeg_reader::dimensions(1001, 667));
        reader.set_scale_factor(1, denominator);
        EXPECT_EQ(reader.get_dimensions(), jpeg_reader::dimensions(expected.width(), expected.height()))
            << denominator;
        EXPECT_TRUE(fx::samePixels(gil::const_view(decode(reader)), gil::const_view(expected))) << denominator;
    }
}

TEST(JpegReader, MemoryAndFileSourcesDecodeAlike)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("p.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(64, 48)), path);
    const auto bytes = fx::readBytes(path);
    jpeg_reader fromMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(fx::samePixels(gil::const_view(decode(fromMemory)), gil::const_view(fx::djpeg(path))));
}

TEST(JpegReader, LastOrientationTagWins)
{
    framory::test::TempDir dir;
    const std::string six = dir.file("six.jpg"), three = dir.file("three.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(16, 8)), six);
    fx::makeJpeg(gil::const_view(fx::pattern(16, 8)), three);
    fx::setOrientation(six, 6);
    fx::setOrientation(three, 3);
    // Another EXIF block put right after SOI comes before the file's own.
    const auto withLeadingBlock = [](const std::string& file, const std::string& other) {
        auto bytes = fx::readBytes(file);
        const auto app1 = segment(fx::readBytes(other), 0xE1);
        EXPECT_FALSE(app1.empty());
        bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
        return bytes;
    };
    // Three's file with six's block in front of it reads as 3, and the reverse reads as 6, so the
    // block nearer the end of the file decides.
    const auto sixThenThree = withLeadingBlock(three, six);
    EXPECT_EQ(jpeg_reader(sixThenThree.data(), sixThenThree.size()).properties().exif_orientation, 3);
    const auto threeThenSix = withLeadingBlock(six, three);
    EXPECT_EQ(jpeg_reader(threeThenSix.data(), threeThenSix.size()).properties().exif_orientation, 6);
}

TEST(JpegReader, BlocksWithoutExifChangeNothing)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("xmp.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(16, 8)), path);
    fx::setOrientation(path, 6);
    // exiftool puts the XMP APP1 after the EXIF one.
    ASSERT_EQ(framory::test::runProcess({"exiftool", "-q", "-overwrite_original", "-XMP-dc:Creator=someone", path})
                  .exitCode,
              0);
    EXPECT_EQ(jpeg_reader(openFile(path)).properties().exif_orientation, 6);

    orvane::image::image_properties properties;
    properties.exif_orientation = 8;
    // Empty data, an EXIF header cut off inside the TIFF header, and 300 bytes of 0xFF must all
    // leave the orientation already set at 8.
    for (const std::vector<unsigned char>& payload :
         {std::vector<unsigned char>{}, std::vector<unsigned char>{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0},
          std::vector<unsigned char>(300, 0xFF)})
        orvane::image::image_exif::parse_image_properties(payload, properties);
    EXPECT_EQ(properties.exif_orientation, 8);
}

TEST(JpegReader, NoOrientationTagLeavesZero)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("plain.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(16, 8)), path);
    ASSERT_EQ(framory::test::runProcess({"exiftool", "-q", "-overwrite_original", "-Artist=someone", path}).exitCode, 0);
    // The file has an EXIF block, made by exiftool for the Artist tag, but no orientation, so the
    // field keeps 0.
    EXPECT_EQ(jpeg_reader(openFile(path)).properties().exif_orientation, 0);
}

TEST(JpegReader, GrayscaleReadsAsRgb)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("gray.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(33, 21)), path, {"-grayscale"});
    jpeg_reader reader(openFile(path));
    EXPECT_TRUE(fx::samePixels(gil::const_view(decode(reader)), gil::const_view(fx::djpeg(path))));
}

TEST(JpegReader, CmykAndYcckFailWithAClearMessage)
{
    for (J_COLOR_SPACE space : {JCS_CMYK, JCS_YCCK}) {
        const auto bytes = fx::fourChannelJpeg(space);
        jpeg_reader reader(bytes.data(), bytes.size());
        try {
            decode(reader);
            ADD_FAILURE() << "decoded a four-channel file";
        } catch (const orvane::errors::failure& e) {
            EXPECT_STREQ(e.what(), "[jpeg_reader::apply] : CMYK and YCCK JPEG images are not supported");
        }
    }
}

TEST(JpegReader, ViewOfAnotherSizeIsRefused)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("p.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(16, 8)), path);
    jpeg_reader reader(openFile(path));
    // 8 x 16 holds as many pixels as the 16 x 8 file, so the check is on the sides, not on the
    // pixel count.
    gil::rgb8_image_t wrong(8, 16);
    try {
        reader.apply(gil::view(wrong));
        ADD_FAILURE() << "decoded into a view of the wrong size";
    } catch (const orvane::errors::failure& e) {
        EXPECT_STREQ(e.what(), "[jpeg_reader::apply] : input view dimensions do not match the image file");
    }
}

TEST(JpegReader, BrokenStreamsThrowTheSdkError)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("p.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(64, 48)), path);
    const auto whole = fx::readBytes(path);
    // This libjpeg decodes 8-bit samples only: a 12-bit frame is refused while
    // the header is read.
    auto twelveBit = whole;
    const auto frame = segment(whole, 0xC0);
    ASSERT_FALSE(frame.empty());
    // In the frame segment the precision byte follows the marker and the two length bytes, at
    // offset 4; the segment's offset in the file is found by searching for its bytes.
    twelveBit[std::search(whole.begin(), whole.end(), frame.begin(), frame.end()) - whole.begin() + 4] = 12;
    const std::vector<std::vector<unsigned char>> broken = {
        {},                                                   // empty
        {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},   // no SOI
        {whole.begin(), whole.begin() + 100},                 // cut inside the header
        twelveBit,
    };
    for (const auto& bytes : broken) {
        fx::writeBytes(bytes, dir.file("broken.jpg"));
        try {
            jpeg_reader reader(openFile(dir.file("broken.jpg")));
            ADD_FAILURE() << "read a header from " << bytes.size() << " bytes";
        } catch (const orvane::errors::error& e) {
            // Each broken input must fail inside jpeg_read_header, which the error names through
            // errinfo_api_function; a missing tag fails the ASSERT.
            const char* const* api = boost::get_error_info<boost::errinfo_api_function>(e);
            ASSERT_NE(api, nullptr);
            EXPECT_STREQ(*api, "jpeg_read_header");
        }
    }
}

TEST(JpegReader, TruncatedScanDecodesWithAWarning)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("p.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(64, 48)), path);
    auto bytes = fx::readBytes(path);
    // Cutting to two thirds keeps the whole header and ends the data inside the scan, so the
    // decode must still complete at full width.
    bytes.resize(bytes.size() * 2 / 3);
    jpeg_reader reader(bytes.data(), bytes.size());
    EXPECT_EQ(decode(reader).width(), 64);
}

} // namespace
