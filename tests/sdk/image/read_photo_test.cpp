/*
 * Tests read_photo, which opens a photo_desc from a file path or an in-memory buffer, reports a
 * size, and decodes into a GIL RGB image at a requested size. Expected pixels come from fixtures
 * that write JPEGs and decode them with djpeg, and the EXIF orientation and image_transform
 * rotation are applied to those references by separate helpers. open reports the full size, and
 * after read_image width() and height() report the DCT-scaled size that was decoded. Other cases
 * cover scale_image, which encodes a JPEG thumbnail into the destination's buffer, every call on a
 * closed reader, and files that declare more pixels than they hold.
 */
#include "orvane/image/read_photo.h"

#include "support/jpeg_fixtures.h"

#include "orvane/errors.h"

#include <boost/gil/algorithm.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

namespace gil = boost::gil;
namespace fx = framory::test::image;
using orvane::image::image_transform;
using orvane::image::photo_desc;
using orvane::image::gil::read_photo;
using rotate = image_transform::rotate;

// Lets EXPECT_EQ compare widths and heights together and print them as WxH on failure.
struct Size {
    std::ptrdiff_t width, height;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << "x" << s.height; }

Size sizeOf(const gil::rgb8_image_t& img) { return {img.width(), img.height()}; }

// Fixture that owns a temporary directory; jpeg() writes a test pattern of the given size there
// and returns its path.
class ReadPhoto : public testing::Test {
protected:
    std::string jpeg(int width, int height, const std::string& name = "photo.jpg")
    {
        const std::string path = dir.file(name);
        fx::makeJpeg(gil::const_view(fx::pattern(width, height)), path);
        return path;
    }

    framory::test::TempDir dir;
};

TEST_F(ReadPhoto, ThumbnailOfAPortraitPhoto)
{
    // 1080 × 1350 to 300: decoded at 1/4 (270 × 338), then 300/338 → 239.6,
    // rounded to 240 × 300 (the width the full photo gives: 1080 · 300/1350).
    read_photo reader;
    // open alone already reports the full stored size, before any pixels are decoded.
    reader.open(photo_desc(jpeg(1080, 1350)));
    EXPECT_EQ(Size({reader.width(), reader.height()}), Size({1080, 1350}));
    gil::rgb8_image_t img;
    reader.read_image(img, 300, 1.0, 0);
    EXPECT_EQ(sizeOf(img), Size({240, 300}));
    // After reading, the reader reports the 1/4-scaled decode size, not the size of the output
    // image.
    EXPECT_EQ(Size({reader.width(), reader.height()}), Size({270, 338}));
}

TEST_F(ReadPhoto, LoadModes)
{
    const std::string path = jpeg(200, 100);
    const auto full = fx::djpeg(path);
    // djpeg with -scale 1/2 gives a separate 100 × 50 decode for the cases that must match it
    // exactly.
    const auto half = fx::djpeg(path, {"-scale", "1/2"});
    // Each case gives the target size, load mode and expected output size; same, when set, is a
    // djpeg decode the output must equal pixel for pixel. Mode 0 at 300 scales the longer side 200
    // up to 300, giving 300 × 150; mode 2 at 150 gives 150/200 = 0.75, so 150 × 75.
    struct Case { std::uint64_t size; read_photo::load_mode_t mode; Size expected; const gil::rgb8_image_t* same; };
    const Case cases[] = {
        {300, 2, {200, 100}, &full},     // fits: neither enlarged nor smoothed
        {300, 0, {300, 150}, nullptr},   // enlarged by the longer side
        {150, 2, {150, 75}, nullptr},
        {50, 1, {100, 50}, &half},       // by the height: exactly the 1/2 DCT scale
        {50, 3, {100, 50}, &half},
        {50, 7, {100, 50}, &half},
        {10, 0, {10, 5}, nullptr},       // 1/20: the DCT step stops at 1/8
        {0, 0, {0, 0}, nullptr},         // nothing asked, nothing smoothed
    };
    for (const Case& c : cases) {
        // A new reader for each case, so no case depends on state left by the read before it.
        read_photo reader;
        reader.open(photo_desc(path));
        gil::rgb8_image_t img;
        reader.read_image(img, c.size, 1.0, c.mode);
        EXPECT_EQ(sizeOf(img), c.expected) << c.size << " mode " << c.mode;
        if (c.same) {
            EXPECT_TRUE(fx::samePixels(gil::const_view(img), gil::const_view(*c.same))) << c.size << " mode " << c.mode;
        }
    }
}

TEST_F(ReadPhoto, LargeReductionDecodesAtOneEighth)
{
    read_photo reader;
    reader.open(photo_desc(jpeg(2000, 1000)));
    gil::rgb8_image_t img;
    reader.read_image(img, 100, 1.0, 0);   // 1/20: decoded 250 × 125, then 0.4
    EXPECT_EQ(sizeOf(img), Size({100, 50}));
    // The reported width is the 1/8 decode width, 2000 / 8 = 250.
    EXPECT_EQ(reader.width(), 250);
}

TEST_F(ReadPhoto, UniformPhotoKeepsItsEdges)
{
    // Smoothing must not pull the border toward black: no dark frame line.
    // 900 × 700 to 50: decoded at 1/8 (113 × 88), then 0.44 with a 5-tap kernel.
    gil::rgb8_image_t grey(900, 700);
    gil::fill_pixels(gil::view(grey), gil::rgb8_pixel_t(180, 180, 180));
    const std::string path = dir.file("grey.jpg");
    fx::makeJpeg(gil::const_view(grey), path);
    read_photo reader;
    reader.open(photo_desc(path));
    gil::rgb8_image_t img;
    reader.read_image(img, 50, 1.0, 0);
    // Every pixel, border included, must stay within 2 of 180 in the green channel.
    for (const auto& pixel : gil::const_view(img))
        ASSERT_NEAR(int(pixel[1]), 180, 2);
}

// Run once for each EXIF orientation value; Range(1, 9) yields 1 to 8.
class ExifOrientation : public testing::TestWithParam<int> {};

TEST_P(ExifOrientation, UprightWhenCorrectedAsStoredOtherwise)
{
    const int orientation = GetParam();
    framory::test::TempDir dir;
    const std::string path = dir.file("o.jpg");
    fx::makeJpeg(gil::const_view(fx::pattern(40, 30)), path);
    fx::setOrientation(path, orientation);
    // stored is the decode of the pixels as kept in the file, and displayed() applies the
    // orientation tag to it to give the upright picture.
    const auto stored = fx::djpeg(path);
    const auto upright = fx::displayed(gil::const_view(stored), orientation);
    // With correction the reader must report and deliver the upright picture, and without it the
    // stored one; for orientations that turn the picture, width and height swap.
    for (bool correct : {true, false}) {
        read_photo reader;
        reader.open(photo_desc(path, image_transform(rotate::none, correct)));
        const gil::rgb8_image_t& expected = correct ? upright : stored;
        EXPECT_EQ(Size({reader.width(), reader.height()}), sizeOf(expected)) << correct;
        gil::rgb8_image_t img;
        // With no size arguments, read_image delivers the full size.
        reader.read_image(img);
        EXPECT_TRUE(fx::samePixels(gil::const_view(img), gil::const_view(expected))) << correct;
    }
}

INSTANTIATE_TEST_SUITE_P(AllEight, ExifOrientation, testing::Range(1, 9));

TEST_F(ReadPhoto, OrientationAndUserRotation)
{
    const std::string path = jpeg(40, 30);
    // Orientation 6 turns the 40 × 30 stored picture into a 30 × 40 upright one.
    fx::setOrientation(path, 6);
    const auto stored = fx::djpeg(path);
    const auto upright = fx::displayed(gil::const_view(stored), 6);
    struct Case { bool correct; rotate::type rotation; Size size; const gil::rgb8_image_t* pixels; };
    // A cw90 turn on the corrected 30 × 40 picture gives 40 × 30 again, and cw270_turns on the
    // uncorrected 40 × 30 gives 30 × 40; pixels are compared only where a reference image exists.
    const Case cases[] = {
        {true, rotate::none, {30, 40}, &upright},
        {false, rotate::none, {40, 30}, &stored},
        {true, rotate::cw90, {40, 30}, nullptr},
        {false, rotate::cw270_turns, {30, 40}, nullptr},
    };
    for (const Case& c : cases) {
        read_photo reader;
        reader.open(photo_desc(path, image_transform(c.rotation, c.correct)));
        EXPECT_EQ(Size({reader.width(), reader.height()}), c.size);
        gil::rgb8_image_t img;
        reader.read_image(img);   // full size
        EXPECT_EQ(sizeOf(img), c.size);
        if (c.pixels) {
            EXPECT_TRUE(fx::samePixels(gil::const_view(img), gil::const_view(*c.pixels)));
        }
    }
    // A quarter turn of the upright photo: upright (x, y) shows at (H-1-y, x).
    read_photo reader;
    reader.open(photo_desc(path, image_transform(rotate::cw90, true)));
    gil::rgb8_image_t img;
    reader.read_image(img, 40, 0);
    // The upright picture is 30 × 40, so H - 1 = 39: its pixel (0, 0) lands at (39, 0) and its
    // pixel (29, 39) at (0, 29).
    EXPECT_EQ(gil::const_view(img)(39, 0), gil::const_view(upright)(0, 0));
    EXPECT_EQ(gil::const_view(img)(0, 29), gil::const_view(upright)(29, 39));
}

TEST_F(ReadPhoto, BytesInMemoryReadLikeTheFile)
{
    const std::string path = jpeg(64, 48);
    photo_desc inMemory;
    // The file's bytes are given as a buffer with no url, so open must decode from memory.
    inMemory.setBuffer(boost::make_shared<std::vector<unsigned char>>(fx::readBytes(path)));
    gil::rgb8_image_t fromFile, fromMemory;
    read_photo reader;
    reader.open(photo_desc(path));
    reader.read_image(fromFile, 20, 1.0, 0);
    // The same reader is opened a second time; this open must switch it to the in-memory photo.
    reader.open(inMemory);
    reader.read_image(fromMemory, 20, 1.0, 0);
    // 64 × 48 to 20 by the longer side: the height is 48 · 20/64 = 15.
    EXPECT_EQ(sizeOf(fromMemory), Size({20, 15}));
    EXPECT_TRUE(fx::samePixels(gil::const_view(fromFile), gil::const_view(fromMemory)));
}

TEST_F(ReadPhoto, Failures)
{
    read_photo reader;
    // A default photo_desc has neither a url nor a buffer.
    EXPECT_THROW(reader.open(photo_desc()), orvane::errors::orv_error);               // nothing to read
    EXPECT_THROW(reader.width(), orvane::errors::orv_error);
    EXPECT_THROW(reader.open(photo_desc(dir.file("missing.jpg"))), orvane::errors::orv_error);
    fx::writeBytes({'n', 'o'}, dir.file("text.jpg"));
    // Two text bytes are not a JPEG; this failure is expected as orvane::errors::error.
    EXPECT_THROW(reader.open(photo_desc(dir.file("text.jpg"))), orvane::errors::error);

    // After close, every call below, open included, must throw runtime_error with this exact
    // message.
    reader.close();
    gil::rgb8_image_t img;
    const std::function<void()> calls[] = {
        [&] { reader.open(photo_desc(jpeg(8, 8))); },
        [&] { reader.read_image(img); },
        [&] { reader.read_image(img, 10, 0); },
        [&] { reader.read_image(img, 10, 1.0, 0); },
        [&] { reader.width(); },
        [&] { reader.height(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only when the call returned normally instead of throwing.
            ADD_FAILURE() << "a closed reader answered";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "read_photo: invalid impl");
        }
    }
}

struct JpegHeader {
    bool progressive = false;
    std::vector<unsigned> lumaTable;
    Size size{0, 0};
};

// Reads only the header of JPEG bytes with libjpeg and collects the progressive flag, the DCTSIZE2
// (64) entries of quantization table 0, and the declared size.
JpegHeader header(const std::vector<unsigned char>& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    JpegHeader h;
    h.progressive = info.progressive_mode;
    h.lumaTable.assign(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    h.size = {info.image_width, info.image_height};
    jpeg_destroy_decompress(&info);
    return h;
}

TEST_F(ReadPhoto, ScaleImageWritesAThumbnail)
{
    const std::string source = jpeg(1080, 1350);
    const std::string quality85 = dir.file("q85.jpg");
    // An 8 × 8 JPEG encoded by the fixture at quality 85; a thumbnail written with quality 85 must
    // carry the same table.
    fx::makeJpeg(gil::const_view(fx::pattern(8, 8)), quality85, {"-quality", "85"});
    const JpegHeader reference = header(fx::readBytes(quality85));

    struct Case { std::map<std::string, std::string> settings; bool progressive; };
    // Only the exact string "1" turns progressive encoding on; "true", "0" and a missing setting
    // all give a baseline file.
    const Case cases[] = {
        {{{"progressive", "1"}}, true},
        {{{"progressive", "true"}}, false},
        {{{"progressive", "0"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // The destination's url and transform must survive; only its buffer is filled.
        photo_desc destination("kept.jpg", image_transform(rotate::cw90, true));
        read_photo::scale_image(photo_desc(source), destination, 300, 1.0, 85, 0, c.settings);
        ASSERT_TRUE(destination.getBuffer());
        EXPECT_EQ(destination.get_url(), "kept.jpg");
        EXPECT_EQ(destination.get_transform().rotation, rotate::cw90);
        const JpegHeader written = header(*destination.getBuffer());
        EXPECT_EQ(written.progressive, c.progressive);
        EXPECT_EQ(written.lumaTable, reference.lumaTable);
        // 1080 × 1350 to 300 gives 240 × 300, the same as reading the portrait photo directly.
        EXPECT_EQ(written.size, Size({240, 300}));
        fx::writeBytes(*destination.getBuffer(), dir.file("thumb.jpg"));
        // Decoding the written bytes with djpeg confirms they form a complete JPEG of the stated
        // size.
        EXPECT_EQ(sizeOf(fx::djpeg(dir.file("thumb.jpg"))), Size({240, 300}));
    }
}

TEST_F(ReadPhoto, ScaleImageFailureKeepsTheDestination)
{
    photo_desc destination;
    const auto old = boost::make_shared<std::vector<unsigned char>>(3, 7);
    destination.setBuffer(old);
    EXPECT_THROW(read_photo::scale_image(photo_desc(dir.file("missing.jpg")), destination, 300, 1.0, 85, 0, {}),
                 orvane::errors::orv_error);
    // Compares the shared pointers themselves, so the destination must still hold the same buffer
    // object after the throw.
    EXPECT_EQ(destination.getBuffer(), old);
}

// The frame header (SOF0 or SOF2) patched to declare another size.
std::vector<unsigned char> declaring(std::vector<unsigned char> jpeg, unsigned width, unsigned height)
{
    // Looks for marker 0xFF followed by 0xC0 or 0xC2. In a frame header the bytes after the marker
    // are a 2-byte length, a 1-byte precision, then height and width as big-endian 16-bit values
    // at offsets 5–6 and 7–8. The i + 9 bound keeps offsets up to i + 8 in range.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width);
            return jpeg;
        }
    // No frame header was found: the test fails and the bytes are returned unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Decompression bombs: a few hundred bytes that declare a huge picture, or
// data that ends long before the rows, fail at once instead of allocating
// for the declared size and decoding padding.
TEST_F(ReadPhoto, PhotosDeclaringMoreThanTheyHoldFail)
{
    const auto small = fx::readBytes(jpeg(64, 48));
    // Large enough for 14000 x 14000 at a bit a block, the data ending early.
    const auto padded = [](std::vector<unsigned char> bytes) {
        bytes = declaring(bytes, 14000, 14000);
        bytes.resize(bytes.size() + 500'000);
        return bytes;
    };
    const std::string progressive = dir.file("progressive.jpg");
    // The same small picture encoded as a progressive JPEG with 1x1 sampling, to be padded like
    // the baseline one.
    fx::makeJpeg(gil::const_view(fx::pattern(64, 48)), progressive, {"-progressive", "-sample", "1x1"});
    const auto large = fx::readBytes(jpeg(512, 512, "large.jpg"));
    const unsigned char startOfScan[] = {0xFF, 0xDA};
    // Finds the start-of-scan marker in the 512 × 512 file; that bomb keeps only 300 bytes from
    // the marker on, so the scan data stops within the first rows.
    const auto scan = std::search(large.begin(), large.end(), std::begin(startOfScan), std::end(startOfScan));
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } bombs[] = {
        {"60000 x 60000", declaring(small, 60000, 60000)},
        {"64016 x 64247 CMYK", declaring(fx::fourChannelJpeg(JCS_CMYK), 64016, 64247)},
        {"14000 x 14000 in a few hundred bytes", declaring(small, 14000, 14000)},
        {"14000 x 14000 with an early end of image", padded(small)},
        {"14000 x 14000 progressive, coefficients above the memory limit", padded(fx::readBytes(progressive))},
        {"data ending in the first rows", {large.begin(), scan + 300}},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const std::string path = dir.file("bomb.jpg");
        fx::writeBytes(bomb.bytes, path);
        photo_desc inMemory;
        inMemory.setBuffer(boost::make_shared<std::vector<unsigned char>>(bomb.bytes));
        // Each bomb is tried both as a file path and as an in-memory buffer; opening and reading,
        // and scale_image, must each throw orv_error.
        for (const photo_desc& desc : {photo_desc(path), inMemory}) {
            gil::rgb8_image_t img;
            EXPECT_THROW(
                {
                    read_photo reader;
                    reader.open(desc);
                    reader.read_image(img, 0, 1.0, 0);
                },
                orvane::errors::orv_error);
            photo_desc destination;
            EXPECT_THROW(read_photo::scale_image(desc, destination, 300, 1.0, 85, 0, {}), orvane::errors::orv_error);
        }
    }
}

} // namespace

