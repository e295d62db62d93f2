// Frame composition at 1920×1080 from 2304-pixel photos (the photo cache's
// size for that frame): one layer, a cross-fade of two on all processors,
// and the cross-fade again on two cores (this program run once more under
// `taskset -c 0,1`). Targets: 8 ms, 16 ms and 40 ms; the closing line's
// ratio is the cross-fade time over its 16 ms target.
#include "support/bench_support.h"

#include "slideshow2/gil_compose_frame.h"

#include "orvane/cpu_count.h"
#include "orvane/orv_log.h"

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

// Median milliseconds of one composition of `layers` into a new frame.
double compose_ms(const std::vector<gil_photo_position>& layers)
{
    gil::rgb8_image_t frame(1920, 1080);
    gil_compose_frame compose(frame);
    compose.compose(layers);   // threads started, caches warm
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(1000 * timeSeconds([&] { compose.compose(layers); }));
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[runs / 2];
}

struct scene {
    gil::rgb8_image_t outgoing = noise_photo(2304, 1728, 1);
    gil::rgb8_image_t incoming = noise_photo(1296, 2304, 2);
    // Mid-transition positions as the pan-and-zoom effects give them: the
    // landscape photo zoomed out past cover, the portrait one at width.
    gil_photo_position first{gil::const_view(outgoing), {0.87, 0, 0, 0.87, -42.3, -211.7}, 1.0 / 11};
    gil_photo_position second{gil::const_view(incoming), {1.5512, 0, 0, 1.5512, -50.6, -912.4}, 1.0 / 11};
};

double cross_fade_on_two_cores(const char* self)
{
    const std::string command = std::string("taskset -c 0,1 ") + self + " --cross-fade-only";
    FILE* child = popen(command.c_str(), "r");
    double ms = -1;
    if (!child || std::fscanf(child, "%lf", &ms) != 1 || pclose(child) != 0) {
        std::fprintf(stderr, "compose: the two-core run failed: %s\n", command.c_str());
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    orvane::orv_log_info.reset(nullptr);   // no "avg fps" lines in the output
    scene s;
    if (argc > 1 && std::strcmp(argv[1], "--cross-fade-only") == 0) {
        std::printf("%.3f\n", compose_ms({s.first, s.second}));
        return 0;
    }
    const double one = compose_ms({s.first});
    const double cross = compose_ms({s.first, s.second});
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const double two_cores = cross_fade_on_two_cores(self);
    std::printf("processors: %u; targets: 1 layer 8 ms, cross-fade 16 ms, 2 cores 40 ms\n",
                orvane::available_cpu_count());
    std::printf("compose: ratio %.3f (1 layer %.2f ms, cross-fade %.2f ms, 2 cores %.2f ms)\n", cross / 16, one, cross,
                two_cores);
    return 0;
}
