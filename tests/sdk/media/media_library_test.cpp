// The media library loaded on first use (and a library that fails to), and
// the SDK's FFmpeg-free replacement of av_d2q.
#include "media/media_library.h"
#include "media/rational.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/rational.h>
}

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace media = orvane::media;

namespace {

// liborvane.so as this program loaded it.
std::string sdkLibraryPath()
{
    // dladdr finds the shared object that holds the_media_library. An empty string is returned if
    // it fails or names no file.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&media::the_media_library), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace

TEST(MediaLibrary, LoadedOnceBesideTheSdk)
{
    // Every call returns the same object.
    const media::media_library& first = media::the_media_library();
    EXPECT_EQ(&first, &media::the_media_library());
    const std::string sdk = sdkLibraryPath();
    ASSERT_FALSE(sdk.empty());
    // rfind('/') + 1 keeps the SDK's directory with its trailing slash. Loading the library file
    // in that directory returns the instance already loaded.
    const std::string beside = sdk.substr(0, sdk.rfind('/') + 1) + media::kMediaLibraryFile;
    EXPECT_EQ(&media::load_media_library(beside), &first);
}

TEST(MediaLibrary, AFileThatIsNoMediaLibraryIsAClearError)
{
    const framory::test::TempDir dir;
    const std::string text = dir.file("liborvane_media.so");
    // A text file with the library's file name, which cannot be loaded as a shared object.
    std::ofstream(text) << "not a library\n";
    struct Case {
        const char* name;
        std::string path;
        const char* says;
    };
    // Three ways to fail: no file, a file that is not a shared object, and the SDK's own library,
    // which loads but does not have the entry. Each error message must contain both the expected
    // phrase and the path.
    const Case cases[] = {
        {"missing", dir.file("missing/liborvane_media.so"), "cannot load the media library"},
        {"not a shared object", text, "cannot load the media library"},
        {"a library without the entry", sdkLibraryPath(), "not the media library"},
    };
    for (const Case& c : cases) {
        try {
            media::load_media_library(c.path);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const media::media_library_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.path), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(OnDemandLibrary, AFailedLoadIsThrownOnEveryUse)
{
    // The file does not exist beside the SDK. Every call to table() must throw, not only the
    // first, and the message must give the full path beside the SDK.
    const orvane::on_demand_library missing("liborvane_none.so", media::kMediaLibraryEntry, "test library");
    for (int use = 0; use < 2; ++use) {
        try {
            missing.table();
            ADD_FAILURE() << "use " << use << ": a table";
        } catch (const orvane::on_demand_library_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("cannot load the test library"), std::string::npos) << what;
            EXPECT_NE(what.find(orvane::path_beside_sdk("liborvane_none.so")), std::string::npos) << what;
        }
    }
}

TEST(NearestRational, AgreesWithFFmpeg)
{
    // The values include zero, both signs, tiny values, values at and beyond INT_MAX, 1e300,
    // infinity and NaN.
    const double values[] = {0.0, 1.0, -1.0, 16.0 / 9.0, 1.7778, 4.0 / 3.0, 1.3333, 2.35, 2.39, 0.5625,
                             1e-9, -1e-9, 255.4, 1.0 / 255.0, 3.14159265358979, 1e6 + 0.5, 2147483647.0,
                             2147483650.0, 2147483651.5, -3e9, 1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // Each value is tried with every bound from 1 to INT_MAX, and both numerator and denominator
    // must equal what av_d2q gives.
    const int maxima[] = {1, 2, 255, 1000, INT_MAX};
    for (double value : values) {
        for (int max : maxima) {
            const AVRational expected = av_d2q(value, max);
            const orvane::orv_rational_t got = media::nearest_rational(value, max);
            EXPECT_EQ(got.num, expected.num) << value << " max " << max;
            EXPECT_EQ(got.den, expected.den) << value << " max " << max;
        }
    }
}
