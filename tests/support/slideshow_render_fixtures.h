#pragma once
// Slideshows for the renderer's tests: solid-colour JPEG photos (made with
// cjpeg through the image tests' makeJpeg), slides opened on them, waiting
// for the open to end, settings applied from a short list, and the renderer
// behind the facade.

#include "slideshow2/gil_slideshow_cache.h"
#include "slideshow2/gil_slideshow_core.h"
#include "slideshow2/gil_slideshow_impl.h"

#include "support/jpeg_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

namespace framory::test {

namespace show2 = orvane::media::slideshow2;

// A width × height JPEG of one colour, at quality 100.
inline std::string solid_jpeg(const TempDir& dir, const std::string& name, int width, int height, int r, int g,
                              int b)
{
    boost::gil::rgb8_image_t picture(width, height);
    boost::gil::fill_pixels(boost::gil::view(picture), boost::gil::rgb8_pixel_t(r, g, b));
    const std::string path = dir.file(name + ".jpg");
    image::makeJpeg(boost::gil::const_view(picture), path, {"-quality", "100"});
    return path;
}

inline orvane::media_settings_ptr settings_of(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    auto map = orvane::media_settings::create();
    for (const auto& [key, value] : pairs)
        map->set_param(key, value);
    return map;
}

// A slideshow with few threads and no face cascade.
inline show2::slideshow_ptr new_slideshow()
{
    return show2::slideshow_create::create(settings_of({{"hardware-concurrency", "2"}}));
}

// Frame 64 × 36 at 25 fps, slides of `slide_s` seconds with transitions of
// `transition_s`, photos placed statically (centred, covering the frame).
inline void apply_timing(show2::slideshow& show, const char* slide_s, const char* transition_s)
{
    show.apply_settings(settings_of({{"video-frame-rate", "25"},
                                     {"frame-aspect", "16/9"},
                                     {"frame-height", "36"},
                                     {"slide-duration", slide_s},
                                     {"transition-duration", transition_s},
                                     {"ken-burns", "0"}}));
}

// Opens `path` on the slide and waits for the result.
inline show2::slide::OpenResult open_and_wait(show2::slide& slide, const std::string& path)
{
    std::mutex mutex;
    std::condition_variable done;
    int result = -1;
    slide.open_photo(path, nullptr,
                     [&](show2::slide::OpenResult r) {
                         std::lock_guard<std::mutex> lock(mutex);
                         result = r;
                         done.notify_all();
                     },
                     "");
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return result >= 0; })) << "open of " << path;
    return static_cast<show2::slide::OpenResult>(result);
}

inline show2::gil_slideshow_impl& impl_of(show2::slideshow& show)
{
    return dynamic_cast<show2::gil_slideshow_impl&>(*show.get_impl());
}

inline show2::gil_slideshow_core& core_of(show2::slideshow& show)
{
    return impl_of(show).core();
}

} // namespace framory::test
