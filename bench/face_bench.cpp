// Face detection per photo at the detector's 800-pixel bound, over 20 real
// photos (OpenCV's sample pictures, package opencv-doc), against OpenCV's
// detectMultiScale called directly with the same parameters on the same
// image in the same run. Ours adds the gray conversion, the histogram
// equalization and the glue around OpenCV; the peer gets the finished gray
// image and only equalizes and detects. Both keep their parsed cascade.
#include "support/bench_support.h"

#include "orvane/image/face_detect.h"
#include "orvane/image/read_photo.h"

#include <boost/filesystem.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using framory::bench::timePeer;
using framory::bench::timeSeconds;

constexpr int runs = 3;
constexpr char samples[] = "/usr/share/doc/opencv-doc/examples/data/";
// The face cascade the application ships (its "profile" bundle), as the build found it.
constexpr char cascade[] = FRAMORY_FACE_CASCADE;
const char* const photos[] = {
    "messi5.jpg",   "basketball1.png", "basketball2.png", "baboon.jpg",   "fruits.jpg",
    "HappyFish.jpg", "building.jpg",   "home.jpg",        "orange.jpg",   "apple.jpg",
    "butterfly.jpg", "board.jpg",      "aero1.jpg",       "leuvenA.jpg",  "starry_night.jpg",
    "squirrel_cls.jpg", "stuff.jpg",   "ml.png",          "left01.jpg",   "aero3.jpg",
};

struct Photo {
    boost::gil::rgb8_image_t rgb;
    cv::Mat gray;   // our weights, so both sides see the same picture
};

Photo load(const std::string& jpeg)
{
    Photo p;
    orvane::image::gil::read_photo reader;
    reader.open(orvane::image::photo_desc(jpeg));
    reader.read_image(p.rgb, 800, 0);
    const auto view = boost::gil::const_view(p.rgb);
    p.gray.create(static_cast<int>(p.rgb.height()), static_cast<int>(p.rgb.width()), CV_8UC1);
    for (int y = 0; y < p.gray.rows; ++y)
        for (int x = 0; x < p.gray.cols; ++x) {
            const auto& px = view(x, y);
            p.gray.at<unsigned char>(y, x) = static_cast<unsigned char>((4915 * px[0] + 9667 * px[1] + 1802 * px[2] + 8192) >> 14);
        }
    return p;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("framory-face-bench-%%%%%%");
    fs::create_directories(dir);
    std::vector<Photo> loaded;
    std::vector<std::string> files;
    for (const char* name : photos) {
        const std::string source = std::string(samples) + name;
        if (!fs::exists(source)) {
            std::fprintf(stderr, "missing sample photo %s (package opencv-doc)\n", source.c_str());
            return 1;
        }
        const std::string jpeg = (dir / (fs::path(name).stem().string() + ".jpg")).string();
        timePeer("ffmpeg -v error -y -i " + source + " -q:v 2 " + jpeg);
        files.push_back(jpeg);
        loaded.push_back(load(jpeg));
    }
    orvane::image::face_detect ours(readText(cascade), orvane::image::face_detect::open_xml);
    cv::CascadeClassifier peer(cascade);
    double oursTotal = 0, peerTotal = 0, fullTotal = 0;
    int found = 0;
    for (const Photo& p : loaded) {
        const auto view = boost::gil::const_view(p.rgb);
        const unsigned char* rgb = reinterpret_cast<const unsigned char*>(&view(0, 0));
        const int w = static_cast<int>(p.rgb.width()), h = static_cast<int>(p.rgb.height());
        double x = -1, y = -1;
        const bool oursFound = ours.detect_rgb(rgb, w, h, x, y);   // warm-up, also parses the cascade
        found += oursFound ? 1 : 0;
        // Same results: ours is one of OpenCV's faces (their order may vary
        // between runs, as OpenCV collects candidates on several threads).
        cv::Mat gray = p.gray.clone();
        cv::equalizeHist(gray, gray);
        std::vector<cv::Rect> faces;
        peer.detectMultiScale(gray, faces, 1.1, 2, 0, cv::Size(10, 10), cv::Size());
        const bool same = oursFound == !faces.empty() &&
                          (!oursFound || std::any_of(faces.begin(), faces.end(), [&](const cv::Rect& r) {
                              return std::abs((r.x + r.width * 0.5) / w - x) < 1e-9 &&
                                     std::abs((r.y + r.height * 0.5) / h - y) < 1e-9;
                          }));
        if (!same) {
            std::fprintf(stderr, "face: results differ from OpenCV's on a %dx%d photo\n", w, h);
            return 1;
        }
        double bestOurs = 1e9, bestPeer = 1e9;
        for (int r = 0; r < runs; ++r) {
            bestOurs = std::min(bestOurs, timeSeconds([&] { ours.detect_rgb(rgb, w, h, x, y); }));
            bestPeer = std::min(bestPeer, timeSeconds([&] {
                cv::Mat gray = p.gray.clone();
                cv::equalizeHist(gray, gray);
                std::vector<cv::Rect> faces;
                peer.detectMultiScale(gray, faces, 1.1, 2, 0, cv::Size(10, 10), cv::Size());
            }));
        }
        oursTotal += bestOurs;
        peerTotal += bestPeer;
    }
    for (const std::string& file : files) {
        double x, y;
        fullTotal += timeSeconds([&] { ours.detect(orvane::image::photo_desc(file), x, y); });
    }
    fs::remove_all(dir);

    const double n = static_cast<double>(loaded.size());
    std::printf("face: %d of %zu photos with a face; with JPEG reading %.1f ms/photo\n", found, loaded.size(),
                fullTotal * 1000 / static_cast<double>(files.size()));
    std::printf("face: ratio %.3f (ours %.1f ms/photo, opencv %.1f ms/photo)\n", oursTotal / peerTotal,
                oursTotal * 1000 / n, peerTotal * 1000 / n);
    return 0;
}
