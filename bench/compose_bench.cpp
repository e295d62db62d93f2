// Frame composition at 1920×1080 from 2304-pixel photos (the photo cache's
// size for that frame): a cross-fade of two layers on all processors and on
// two cores (this program run once more on the first two processors it may
// use, so an outer `taskset` still holds), beside the
// same frame made by OpenCV: each photo through warpAffine with the same
// affine map (bilinear, outside black) and the two summed by addWeighted
// with the same weights. The one-layer time is printed for reference. The
// closing line's ratio is the worse of ours over OpenCV's on all processors
// and on two cores.
#include "support/bench_support.h"

#include "slideshow2/gil_compose_frame.h"

#include "orvane/cpu_count.h"
#include "orvane/orv_log.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvane::media::slideshow2;
namespace gil = boost::gil;
using framory::bench::timeSeconds;

constexpr int runs = 60;

gil::rgb8_image_t noise_photo(int width, int height, unsigned seed)
{
    gil::rgb8_image_t image(width, height);
    std::mt19937 random(seed);
    for (auto& pixel : gil::view(image))
        pixel = gil::rgb8_pixel_t(random(), random(), random());
    return image;
}

constexpr int frame_width = 1920;
constexpr int frame_height = 1080;

// Median milliseconds of `work`, run once first so threads are started and
// caches warm.
template <typename Work>
double median_ms(Work&& work)
{
    work();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(1000 * timeSeconds(work));
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[runs / 2];
}

double compose_ms(const std::vector<gil_photo_position>& layers)
{
    gil::rgb8_image_t frame(frame_width, frame_height);
    gil_compose_frame compose(frame);
    return median_ms([&] { compose.compose(layers); });
}

cv::Mat opencv_photo(const gil_photo_position& layer)
{
    return cv::Mat(static_cast<int>(layer.photo.height()), static_cast<int>(layer.photo.width()), CV_8UC3,
                   const_cast<void*>(static_cast<const void*>(&layer.photo(0, 0))),
                   static_cast<std::size_t>(layer.photo.pixels().row_size()));
}

// The map as warpAffine takes it: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
cv::Mat opencv_map(const gil_photo_position& layer)
{
    const auto& t = layer.transform;
    return (cv::Mat_<double>(2, 3) << t[0], t[2], t[4], t[1], t[3], t[5]);
}

// The same two-layer frame by OpenCV: two warps into frames of their own,
// then one weighted sum (saturating, as ours).
double opencv_cross_fade_ms(const gil_photo_position& first, const gil_photo_position& second)
{
    const cv::Mat photo1 = opencv_photo(first), photo2 = opencv_photo(second);
    const cv::Mat map1 = opencv_map(first), map2 = opencv_map(second);
    const cv::Size size(frame_width, frame_height);
    cv::Mat warped1, warped2, frame;
    return median_ms([&] {
        cv::warpAffine(photo1, warped1, map1, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::warpAffine(photo2, warped2, map2, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::addWeighted(warped1, first.alpha, warped2, second.alpha, 0, frame);
    });
}

struct scene {
    gil::rgb8_image_t outgoing = noise_photo(2304, 1728, 1);
    gil::rgb8_image_t incoming = noise_photo(1296, 2304, 2);
    // Mid-transition positions as the pan-and-zoom effects give them: the
    // landscape photo zoomed out past cover, the portrait one at width.
    gil_photo_position first{gil::const_view(outgoing), {0.87, 0, 0, 0.87, -42.3, -211.7}, 1.0 / 11};
    gil_photo_position second{gil::const_view(incoming), {1.5512, 0, 0, 1.5512, -50.6, -912.4}, 1.0 / 11};
};

struct cross_fade_times {
    double ours_ms;
    double opencv_ms;
};

cross_fade_times cross_fade(const scene& s)
{
    return {compose_ms({s.first, s.second}), opencv_cross_fade_ms(s.first, s.second)};
}

// The first two processors this process may run on, as taskset's list.
std::string first_two_processors()
{
    const std::vector<int> allowed = framory::bench::allowedProcessors();
    std::string list;
    for (std::size_t i = 0; i < allowed.size() && i < 2; ++i)
        list += (i ? "," : "") + std::to_string(allowed[i]);
    return list;
}

cross_fade_times cross_fade_on_two_cores(const char* self)
{
    const std::string command = "taskset -c " + first_two_processors() + " " + self + " --cross-fade-only";
    FILE* child = popen(command.c_str(), "r");
    cross_fade_times times{-1, -1};
    if (!child || std::fscanf(child, "%lf %lf", &times.ours_ms, &times.opencv_ms) != 2 || pclose(child) != 0) {
        std::fprintf(stderr, "compose: the two-core run failed: %s\n", command.c_str());
        std::exit(1);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    orvane::orv_log_info.reset(nullptr);   // no "avg fps" lines in the output
    scene s;
    if (argc > 1 && std::strcmp(argv[1], "--cross-fade-only") == 0) {
        const cross_fade_times times = cross_fade(s);
        std::printf("%.3f %.3f\n", times.ours_ms, times.opencv_ms);
        return 0;
    }
    const double one = compose_ms({s.first});
    const cross_fade_times all = cross_fade(s);
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const cross_fade_times two = cross_fade_on_two_cores(self);
    std::printf("processors: %u (OpenCV threads: %d); 1 layer %.2f ms\n", orvane::available_cpu_count(),
                cv::getNumThreads(), one);
    std::printf("cross-fade, all processors: ours %.2f ms, OpenCV %.2f ms; 2 cores: ours %.2f ms, OpenCV %.2f ms\n",
                all.ours_ms, all.opencv_ms, two.ours_ms, two.opencv_ms);
    const double ratio = std::max(all.ours_ms / all.opencv_ms, two.ours_ms / two.opencv_ms);
    std::printf("compose: ratio %.3f (ours %.4f s, peer %.4f s)\n", ratio, all.ours_ms / 1000, all.opencv_ms / 1000);
    return 0;
}
