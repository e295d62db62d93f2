// The photo cache: which slides it loads into which entries, the size it
// reads photos at, photos that fail, and destruction while loads run.
#include "support/slideshow_render_fixtures.h"

#include "support/log_capture.h"
#include "slideshow2/produce_errors.h"

#include <boost/exception/get_error_info.hpp>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace framory::test;
using held = std::array<int, 3>;

class PhotoCache : public testing::Test {
protected:
    // `count` slides on 80 × 60 photos, but slide 1's of `second_width` ×
    // `second_height`; frame 64 × 36.
    void make_slides(int count, int second_width = 80, int second_height = 60)
    {
        show_ = new_slideshow();
        for (int k = 0; k < count; ++k) {
            auto slide = show_->add_slide();
            const bool second = k == 1;
            ASSERT_EQ(open_and_wait(*slide, solid_jpeg(dir_, "p" + std::to_string(k), second ? second_width : 80,
                                                       second ? second_height : 60, 40 * k, 90, 200)),
                      show2::slide::open_ok);
        }
        apply_timing(*show_, "4", "1");
    }

    show2::gil_slideshow_core::cache& cache() { return core_of(*show_).photo_cache(); }

    TempDir dir_;
    show2::slideshow_ptr show_;
};

// Slide 0 and its successor on the first miss; the next slide ahead on the
// first sight of each slide; the slide before the shown one is kept for
// the transition and the one loaded longest ago goes. Only the loads on a
// first sight are read ahead (as background work); a miss's are due.
TEST_F(PhotoCache, LoadsAheadAndEvictsTheOldest)
{
    make_slides(4);
    const auto start = cache().loads_started();
    const auto startAhead = cache().loads_ahead();
    auto photo = cache().at(0);
    ASSERT_TRUE(photo);
    EXPECT_GT(photo->width(), 0);
    EXPECT_EQ(cache().held_slides(), (held{0, 1, -1}));
    EXPECT_EQ(cache().loads_started(), start + 2);
    EXPECT_EQ(cache().loads_ahead(), startAhead);

    cache().at(0);
    EXPECT_EQ(cache().loads_started(), start + 2);

    cache().at(1);
    EXPECT_EQ(cache().held_slides(), (held{0, 1, 2}));
    cache().at(2);
    EXPECT_EQ(cache().held_slides(), (held{3, 1, 2}));
    cache().at(1);   // still there: no load
    cache().at(3);
    EXPECT_EQ(cache().loads_started(), start + 4);
    EXPECT_EQ(cache().loads_ahead(), startAhead + 2);

    cache().reset();
    EXPECT_EQ(cache().held_slides(), (held{-1, -1, -1}));
    EXPECT_GT(cache().at(1)->width(), 0);
    EXPECT_EQ(cache().loads_started(), start + 6);
    EXPECT_EQ(cache().loads_ahead(), startAhead + 2);
}

TEST_F(PhotoCache, OneSlideLoadsOnce)
{
    make_slides(1);
    const auto start = cache().loads_started();
    cache().at(0);
    cache().at(0);
    EXPECT_EQ(cache().loads_started(), start + 1);
    EXPECT_EQ(cache().held_slides(), (held{0, -1, -1}));
}

// A photo whose file went away after it was opened: its entry fails with
// the error that names the file, every time it is asked for, and the
// failure is logged once per load; the other slides are not touched.
TEST_F(PhotoCache, UnreadablePhotoIsAnErrorNamingTheFile)
{
    make_slides(2);
    const std::string gone = dir_.file("p0.jpg");
    boost::filesystem::remove(gone);
    LogCapture warnings(orvane::orv_log_warning);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cache().at(0);
            ADD_FAILURE() << "no error";
        } catch (const show2::error_unreadable_photo& e) {
            const std::string* path = boost::get_error_info<boost::errinfo_file_name>(e);
            ASSERT_TRUE(path);
            EXPECT_EQ(*path, gone);
        }
    }
    const std::string logged = warnings.text();
    const std::string line = "[gil_slideshow_core::cache] load failed, cannot read the photo " + gone;
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
    EXPECT_EQ(logged.find(line, logged.find(line) + 1), std::string::npos) << "logged once: " << logged;
    EXPECT_GT(cache().at(1)->width(), 0);
}

// Whether this process holds `path` open (a link in /proc/self/fd names it).
bool held_open(const std::string& path)
{
    for (const auto& fd : boost::filesystem::directory_iterator("/proc/self/fd")) {
        boost::system::error_code ec;
        if (boost::filesystem::read_symlink(fd.path(), ec).string() == path)
            return true;
    }
    return false;
}

// Destroying the slideshow right after the first photo arrived, while its
// successor (a larger photo) still loads: the destruction waits for that
// load, which finishes into nothing and leaves its photo closed.
TEST_F(PhotoCache, DestroyedWhileLoading)
{
    make_slides(3, 3000, 2000);
    show_->apply_settings(settings_of({{"frame-height", "240"}}));
    cache().at(0);
    show_.reset();
    EXPECT_FALSE(held_open(dir_.file("p1.jpg")));
}

struct size_case {
    const char* aspect;
    const char* height;
    int photo_w, photo_h;
    int want_w, want_h;   // the cached photo
};

// The photo covers 1.2 × the frame on both sides, measured on its height
// when portrait and its longer side otherwise. The last case is a portrait
// frame (36 × 64): 1.2 × its width would give a 32 × 43 photo to stretch
// over 64 rows.
const size_case sizes[] = {
    {"16/9", "36", 400, 300, 76, 57},
    {"16/9", "36", 300, 400, 76, 102},
    {"16/9", "36", 300, 300, 76, 76},
    {"16/9", "36", 900, 300, 129, 43},
    {"9/16", "64", 300, 400, 57, 76},
};

class CachedSize : public testing::TestWithParam<size_case> {};

TEST_P(CachedSize, CoversTheFrame)
{
    const size_case& c = GetParam();
    TempDir dir;
    show2::slideshow_ptr show = new_slideshow();
    auto slide = show->add_slide();
    ASSERT_EQ(open_and_wait(*slide, solid_jpeg(dir, "photo", c.photo_w, c.photo_h, 10, 20, 30)),
              show2::slide::open_ok);
    apply_timing(*show, "4", "1");
    show->apply_settings(settings_of({{"frame-aspect", c.aspect}, {"frame-height", c.height}}));
    auto photo = core_of(*show).photo_cache().at(0);
    EXPECT_NEAR(photo->width(), c.want_w, 1);
    EXPECT_NEAR(photo->height(), c.want_h, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachedSize, testing::ValuesIn(sizes));

} // namespace
