// A 12-megapixel photo read to a 180-pixel rendition (thumbnail path: decoded
// at 1/8, smoothed, resampled) and to a 2304-pixel one (full decode, smoothed,
// resampled), against djpeg -scale 1/8 and plain djpeg of the same file.
#include "support/bench_support.h"

#include "orvane/image/read_photo.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

namespace fs = boost::filesystem;
using framory::bench::report;
using framory::bench::timePeer;
using framory::bench::timeSeconds;

constexpr int runs = 5;

double best(const std::function<double()>& once)
{
    double fastest = once();
    for (int i = 1; i < runs; ++i)
        fastest = std::min(fastest, once());
    return fastest;
}

double readPhoto(const std::string& path, std::uint64_t size)
{
    boost::gil::rgb8_image_t img;
    return best([&] {
        return timeSeconds([&] {
            orvane::image::gil::read_photo reader;
            reader.open(orvane::image::photo_desc(path));
            reader.read_image(img, size, 1.0, 0);
        });
    });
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

    const double oursSmall = readPhoto(jpeg, 180);
    const double peerSmall = best([&] { return timePeer("djpeg -scale 1/8 -outfile /dev/null " + jpeg); });
    const double oursLarge = readPhoto(jpeg, 2304);
    const double peerLarge = best([&] { return timePeer("djpeg -outfile /dev/null " + jpeg); });
    fs::remove_all(dir);

    report("jpeg 180 px vs djpeg -scale 1/8", oursSmall, peerSmall);
    report("jpeg 2304 px vs djpeg", oursLarge, peerLarge);
    report("jpeg", oursSmall + oursLarge, peerSmall + peerLarge);
    return 0;
}
