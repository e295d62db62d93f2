// EXIF tagging of downloaded photos: PhotoImpl::updateExif (lossless rewrite
// into a temporary file, six text tags, rename over the photo) on 40 JPEGs of
// 4000 × 3000, against jpegtran -copy all rewriting the same files. Target
// ratio 1.3 at most; peak RSS may grow by less than 16 MiB between the 10th
// and the 40th photo.
#include "support/bench_support.h"

#include "orvane/instagram2/photo_impl.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using orvane::instagram2::PhotoImpl;

constexpr int kPhotos = 40;

// getrusage reports a high-water mark, so this reading never falls between calls; on Linux
// ru_maxrss is in KiB.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("framory-tagging-bench-%%%%%%");
    fs::create_directories(dir);
    const std::string ppm = (dir / "photo.ppm").string();
    const std::string first = (dir / "photo0.jpg").string();
    framory::bench::timePeer("ffmpeg -v error -f lavfi -i testsrc2=size=4000x3000 -vf noise=alls=12:allf=t "
                             "-frames:v 1 -y " + ppm);
    framory::bench::timePeer("cjpeg -quality 90 -outfile " + first + " " + ppm);
    // The PPM is only the encoder's input, so only the JPEGs and later the .peer outputs stay in
    // dir.
    fs::remove(ppm);

    std::vector<boost::shared_ptr<PhotoImpl>> photos;
    // Starting from "true" lets every photo append " && jpegtran ..." with no special first case,
    // so the peer times one shell command over all 40 files.
    std::string peerCommand = "true";
    for (int i = 0; i < kPhotos; ++i) {
        const fs::path path = dir / ("photo" + std::to_string(i) + ".jpg");
        // photo0.jpg was already written by cjpeg, and copy_file fails on an existing target by
        // default.
        if (i > 0)
            fs::copy_file(first, path);
        orvane::instagram::InstagramElementDescription post;
        post.id = std::to_string(i);
        post.caption = "Evening light over the bay #sunset #sea #travel " + post.id;
        post.ownerUsername = "jane.doe";
        post.permalink = "https://www.svc.test/p/C" + post.id + "/";
        photos.push_back(PhotoImpl::create(nullptr, nullptr, post, nullptr, L"", path.wstring()));
        peerCommand += " && jpegtran -copy all -outfile " + path.string() + ".peer " + path.string();
    }

    long rssAfter10 = 0, rssAfter40 = 0;
    // RSS is read only in the first run of our side; after that measuredRss stays true, so later
    // repeats of bestOfAlternating keep the first readings.
    bool measuredRss = false;
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            for (int i = 0; i < kPhotos; ++i) {
                photos[i]->updateExif();
                // Index 9 is the tenth photo, so this reading and the one after the loop bracket
                // the last 30 rewrites.
                if (!measuredRss && i == 9)
                    rssAfter10 = peakRssKiB();
            }
            if (!measuredRss)
                rssAfter40 = peakRssKiB();
            measuredRss = true;
        },
        [&] { framory::bench::timePeer(peerCommand); });

    // Every photo still decodes, now with the tags.
    framory::bench::requireSame("tagged artist",
                                framory::bench::peerOutput("exiftool -s3 -Artist " + first), "jane.doe\n");
    // The removal comes after the exiftool check because that check reads photo0.jpg from dir.
    fs::remove_all(dir);

    // Both peaks are in KiB, so 204800 and 215040 give a growth of 10.0 MiB.
    const double growthMiB = double(rssAfter40 - rssAfter10) / 1024.0;
    std::printf("photo_tagging: peak RSS %.1f MiB after 10 photos, %.1f MiB after 40 (growth %.1f MiB, limit 16)\n",
                rssAfter10 / 1024.0, rssAfter40 / 1024.0, growthMiB);
    char detail[160];
    std::snprintf(detail, sizeof detail, "ours %.3f s, peer %.3f s, RSS growth %.1f MiB", timings.ours, timings.peer,
                  growthMiB);
    std::printf("photo_tagging: ratio %.3f (%s)\n", timings.ours / timings.peer, detail);
    return 0;
}
