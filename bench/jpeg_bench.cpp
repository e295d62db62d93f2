// A 12-megapixel photo read to a 180-pixel rendition (thumbnail path: decoded
// at 1/8, smoothed, resampled; target ratio 1.1 at most) and to a 2304-pixel
// one (full decode, smoothed, resampled), against libjpeg-turbo decoding the
// same file in this process at 1/8 and at full size. Both sides must decode
// to the same size.
#include "support/bench_support.h"

#include "orvane/image/read_photo.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = boost::filesystem;
using framory::bench::report;
using framory::bench::timePeer;

// Our decode; the size it decoded at (the DCT-scaled one).
std::string readPhoto(const std::string& path, std::uint64_t size)
{
    boost::gil::rgb8_image_t img;
    orvane::image::gil::read_photo reader;
    reader.open(orvane::image::photo_desc(path));
    reader.read_image(img, size, 1.0, 0);
    return std::to_string(reader.width()) + "x" + std::to_string(reader.height());
}

// libjpeg-turbo's plain decode to RGB at 1/denominator.
std::string decodeWithLibjpeg(const std::string& path, unsigned denominator)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::exit(1);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> pixels(std::size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        for (int i = 0; i < 16; ++i)
            rows[i] = pixels.data() + std::size_t(std::min(info.output_scanline + i, info.output_height - 1)) *
                info.output_width * 3;
        jpeg_read_scanlines(&info, rows, 16);
    }
    const std::string size = std::to_string(info.output_width) + "x" + std::to_string(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return size;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("framory-jpeg-bench-%%%%%%");
    fs::create_directories(dir);
    const std::string ppm = (dir / "photo.ppm").string();
    const std::string jpeg = (dir / "photo.jpg").string();
    // A photo-like 4000 × 3000 picture: test pattern with film grain, quality 90, 4:2:0.
    timePeer("ffmpeg -v error -f lavfi -i testsrc2=size=4000x3000 -vf noise=alls=12:allf=t -frames:v 1 -y " + ppm);
    timePeer("cjpeg -quality 90 -outfile " + jpeg + " " + ppm);

    std::string ours, peer;
    const auto small = framory::bench::bestOfAlternating([&] { ours = readPhoto(jpeg, 180); },
                                                         [&] { peer = decodeWithLibjpeg(jpeg, 8); });
    framory::bench::requireSame("decoded size at 1/8", ours, peer);
    const auto large = framory::bench::bestOfAlternating([&] { ours = readPhoto(jpeg, 2304); },
                                                         [&] { peer = decodeWithLibjpeg(jpeg, 1); });
    framory::bench::requireSame("decoded size", ours, peer);
    fs::remove_all(dir);

    report("jpeg 180 px vs libjpeg-turbo at 1/8", small.ours, small.peer);
    report("jpeg 2304 px vs libjpeg-turbo", large.ours, large.peer);
    report("jpeg", small.ours + large.ours, small.peer + large.peer);
    return 0;
}
