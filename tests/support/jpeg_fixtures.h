#pragma once
// JPEG fixtures made at test time with the real tools (cjpeg, djpeg,
// exiftool), and PPM files to carry pixels between them and the tests.

#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace framory::test::image {

namespace gil = boost::gil;

inline void writePpm(const gil::rgb8c_view_t& view, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << view.width() << ' ' << view.height() << "\n255\n";
    for (std::ptrdiff_t y = 0; y < view.height(); ++y)
        for (auto it = view.row_begin(y); it != view.row_end(y); ++it)
            out.write(reinterpret_cast<const char*>(&*it), 3);
}

// Reads a binary P6 (or P5, expanded to RGB) file as djpeg writes it.
inline gil::rgb8_image_t readPnm(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    gil::rgb8_image_t img(width, height);
    const int channels = magic == "P6" ? 3 : 1;
    std::vector<char> row(static_cast<std::size_t>(width) * channels);
    for (int y = 0; y < height; ++y) {
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        auto out = gil::view(img).row_begin(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out[x][c] = static_cast<unsigned char>(row[x * channels + (channels == 3 ? c : 0)]);
    }
    return img;
}

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::vector<unsigned char>& bytes, const std::string& path)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A picture where every pixel differs from its neighbours and from its
// mirror images: red follows x, green follows y, blue mixes both.
inline gil::rgb8_image_t pattern(int width, int height)
{
    gil::rgb8_image_t img(width, height);
    auto v = gil::view(img);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v(x, y) = gil::rgb8_pixel_t(static_cast<unsigned char>(x * 255 / std::max(1, width - 1)),
                                        static_cast<unsigned char>(y * 255 / std::max(1, height - 1)),
                                        static_cast<unsigned char>((x * 7 + y * 13) % 256));
    return img;
}

// Noise with flat patches of 0, 128 and 255 and hard edges between them: the
// sums land on whole numbers, on the clamps and on Keys' overshoot.
inline gil::rgb8_image_t noisyWithFlatPatches(int width, int height)
{
    gil::rgb8_image_t img(width, height);
    auto v = gil::view(img);
    unsigned state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const unsigned char noise = static_cast<unsigned char>(state >> 16);
            const int patch = (x / 7 + y / 5) % 4;
            const unsigned char flat = patch == 0 ? 0 : patch == 1 ? 255 : 128;
            v(x, y) = patch == 3 ? gil::rgb8_pixel_t(noise, static_cast<unsigned char>(noise * 7), flat)
                                 : gil::rgb8_pixel_t(flat, flat, flat);
        }
    return img;
}

// cjpeg encodes the picture into `path`; extra arguments go before the input.
inline void makeJpeg(const gil::rgb8c_view_t& view, const std::string& path,
                     std::vector<std::string> options = {"-quality", "95"})
{
    const std::string ppm = path + ".ppm";
    writePpm(view, ppm);
    std::vector<std::string> argv{"cjpeg"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-outfile", path, ppm});
    const ProcessResult made = runProcess(argv);
    ASSERT_EQ(made.exitCode, 0) << made.errors;
}

inline void setOrientation(const std::string& path, int orientation)
{
    const ProcessResult tagged = runProcess(
        {"exiftool", "-q", "-n", "-Orientation=" + std::to_string(orientation), "-overwrite_original", path});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.errors;
}

// djpeg's decode of the file, with extra options such as {"-scale", "1/4"}.
inline gil::rgb8_image_t djpeg(const std::string& path, std::vector<std::string> options = {})
{
    std::vector<std::string> argv{"djpeg", "-pnm"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path);
    const ProcessResult decoded = runProcess(argv);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    return readPnm(decoded.output);
}

inline bool samePixels(const gil::rgb8c_view_t& a, const gil::rgb8c_view_t& b)
{
    if (a.dimensions() != b.dimensions())
        return false;
    for (std::ptrdiff_t y = 0; y < a.height(); ++y)
        if (!std::equal(a.row_begin(y), a.row_end(y), b.row_begin(y)))
            return false;
    return true;
}

// Where stored pixel (x, y) of a W × H picture is displayed under each EXIF
// orientation.
inline gil::rgb8_image_t displayed(const gil::rgb8c_view_t& stored, int orientation)
{
    const std::ptrdiff_t w = stored.width(), h = stored.height();
    const bool swap = orientation >= 5 && orientation <= 8;
    gil::rgb8_image_t out(swap ? h : w, swap ? w : h);
    auto v = gil::view(out);
    for (std::ptrdiff_t y = 0; y < h; ++y)
        for (std::ptrdiff_t x = 0; x < w; ++x) {
            std::ptrdiff_t col = x, row = y;
            switch (orientation) {
            case 2: col = w - 1 - x; break;
            case 3: col = w - 1 - x; row = h - 1 - y; break;
            case 4: row = h - 1 - y; break;
            case 5: col = y; row = x; break;
            case 6: col = h - 1 - y; row = x; break;
            case 7: col = h - 1 - y; row = w - 1 - x; break;
            case 8: col = y; row = w - 1 - x; break;
            default: break;
            }
            v(col, row) = stored(x, y);
        }
    return out;
}

// cjpeg cannot write four-channel files; libjpeg can.
inline std::vector<unsigned char> fourChannelJpeg(J_COLOR_SPACE stored)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(8 * 4, 100);
    for (int y = 0; y < 8; ++y) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

} // namespace framory::test::image
