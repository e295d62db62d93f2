/*
 * Tests photo_manager, which opens photos on a worker pool sized by "hardware-concurrency" and
 * reports each outcome to a callback as a result and a photo. Completion turns that callback into
 * a promise, so a test can wait for the result with a deadline. Gate and Latch hold the single
 * worker inside a callback, so queue counts, cancellation and destroying the manager can be
 * checked at a known point. Other tests cover per-request settings against the manager's own,
 * orientation correction, failures, rotation, and a picture that outlives its photo.
 */
#include "slideshow_fixtures.h"

#include "orvane/controller.h"
#include "orvane/cpu_count.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/photo_manager.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <future>

namespace {

using namespace framory::test::slideshow;
using orvane::media_settings;
using ss::photo_manager;
using rotate = orvane::image::image_transform::rotate;

// Starts as open_failed with no photo, the same as a failed open reports.
struct Opened {
    photo_manager::OpenResult result = photo_manager::open_failed;
    ss::photo_ptr photo;
};

// One request's outcome, waited for with the deadline.
class Completion {
public:
    // The lambda captures this, so the Completion must outlive the request. A promise takes one
    // value only, so each Completion serves exactly one open_photo call.
    photo_manager::callback callback()
    {
        return [this](photo_manager::OpenResult r, ss::photo_ptr p) { done_.set_value({r, std::move(p)}); };
    }
    // get_future may be called once per promise, so get is called once per Completion.
    Opened get()
    {
        auto future = done_.get_future();
        EXPECT_EQ(future.wait_for(deadline), std::future_status::ready);
        return future.get();
    }

private:
    std::promise<Opened> done_;
};

class PhotoManager : public testing::Test {
protected:
    // Builds a new settings map for each call, so one test's keys never reach another request.
    static boost::shared_ptr<media_settings> settings(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        auto map = media_settings::create();
        for (const auto& [key, value] : keys)
            map->set_param(key, value);
        return map;
    }
    static std::pair<int, int> size(const Opened& o)
    {
        const auto picture = o.photo->get_impl()->get_video_data();
        return {picture->get_width(), picture->get_height()};
    }

    framory::test::TempDir dir;
};

// A count of "0" still gives one worker. An empty value and the default constructor both use
// available_cpu_count. Text, negative and fractional values throw bad_lexical_cast from create.
TEST_F(PhotoManager, PoolSize)
{
    EXPECT_EQ(photo_manager(settings({{"hardware-concurrency", "0"}})).threads_count(), 1u);
    EXPECT_EQ(photo_manager(settings({{"hardware-concurrency", "3"}})).threads_count(), 3u);
    EXPECT_EQ(photo_manager(settings({{"hardware-concurrency", ""}})).threads_count(), orvane::available_cpu_count());
    EXPECT_EQ(photo_manager().threads_count(), orvane::available_cpu_count());
    for (const char* bad : {"two", "-1", "1.5"})
        EXPECT_THROW(photo_manager::create(settings({{"hardware-concurrency", bad}})), boost::bad_lexical_cast) << bad;
}

// The 400 × 300 photo is opened with a per-request limit of 64, giving 64 × 48. The manager's own
// map still reads 180, and the next open without request settings gives 180 × 135. A default
// manager also limits to 180, as the 300 × 400 portrait shows with 135 × 180.
TEST_F(PhotoManager, RequestSettingsApplyToOneOpenOnly)
{
    const std::string path = plainJpeg(dir, 400, 300);
    auto managerSettings = settings({{"thumbnail-max-side-length", "180"}});
    photo_manager manager(managerSettings);
    Completion small, again, tall;
    manager.open_photo(path, settings({{"thumbnail-max-side-length", "64"}}), small.callback());
    const Opened s = small.get();
    ASSERT_EQ(s.result, photo_manager::open_ok);
    EXPECT_EQ(size(s), std::make_pair(64, 48));
    EXPECT_EQ(managerSettings->get_param("thumbnail-max-side-length"), "180");
    manager.open_photo(path, again.callback());
    EXPECT_EQ(size(again.get()), std::make_pair(180, 135));

    const std::string portrait = plainJpeg(dir, 300, 400, "portrait.jpg");
    photo_manager defaults;
    defaults.open_photo(portrait, tall.callback());
    const Opened t = tall.get();
    EXPECT_EQ(size(t), std::make_pair(135, 180));
    EXPECT_EQ(t.photo->get_photo_desc().get_url(), portrait);
}

// EXIF orientation 6 turns the photo upright to 300 × 400. "1" and an empty value correct it to
// 135 × 180, and "0" keeps the stored 180 × 135. "yes" and "true" are not accepted and make the
// open fail.
TEST_F(PhotoManager, OrientationCorrection)
{
    const std::string path = plainJpeg(dir, 400, 300);
    framory::test::image::setOrientation(path, 6);   // displayed turned: 300 × 400
    photo_manager manager;
    struct Case { const char* value; photo_manager::OpenResult result; std::pair<int, int> size; };
    for (const Case& c : {Case{"1", photo_manager::open_ok, {135, 180}}, Case{"", photo_manager::open_ok, {135, 180}},
                          Case{"0", photo_manager::open_ok, {180, 135}}, Case{"yes", photo_manager::open_failed, {}},
                          Case{"true", photo_manager::open_failed, {}}}) {
        Completion done;
        manager.open_photo(path, settings({{"correct-orientation", c.value}}), done.callback());
        const Opened o = done.get();
        EXPECT_EQ(o.result, c.result) << c.value;
        if (c.result == photo_manager::open_ok)
            EXPECT_EQ(size(o), c.size) << c.value;
        else
            EXPECT_FALSE(o.photo) << c.value;
    }
}

// A missing file, a file that is not a JPEG, an empty path and a negative size limit all call back
// with open_failed and no photo. None of them leaves a request in the queue.
TEST_F(PhotoManager, FailuresCallBackWithoutAPhoto)
{
    framory::test::writeFile(dir.file("text.jpg"), "not a jpeg");
    photo_manager manager;
    for (const std::string& path : {dir.file("missing.jpg"), dir.file("text.jpg"), std::string()}) {
        Completion done;
        manager.open_photo(path, done.callback());
        const Opened o = done.get();
        EXPECT_EQ(o.result, photo_manager::open_failed) << path;
        EXPECT_FALSE(o.photo) << path;
    }
    Completion negative;
    manager.open_photo(plainJpeg(dir, 40, 30), settings({{"thumbnail-max-side-length", "-5"}}), negative.callback());
    EXPECT_EQ(negative.get().result, photo_manager::open_failed);
    EXPECT_EQ(manager.queue_size(), 0u);
}

// The running request no longer counts in queue_size, so only the two later ones do. Cancelling
// one before the worker reaches it still calls its callback, with open_failed. The other opening
// shows that an exception from the first callback does not end the worker.
TEST_F(PhotoManager, QueueSizeCancelAndAThrowingCallback)
{
    const std::string path = plainJpeg(dir, 40, 30);
    Gate gate;
    Latch first;
    photo_manager manager(settings({{"hardware-concurrency", "1"}}));
    // The only worker waits inside the first callback, after its request left the count.
    manager.open_photo(path, [&](photo_manager::OpenResult, ss::photo_ptr) {
        first.arrive();
        gate.pass();
        throw std::runtime_error("caught by the worker");
    });
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(manager.queue_size(), 0u);
    Completion cancelled, kept;
    auto control = manager.open_photo(path, cancelled.callback(), photo_manager::have_controller());
    manager.open_photo(path, kept.callback(), photo_manager::have_controller());
    EXPECT_EQ(manager.queue_size(), 2u);
    ASSERT_TRUE(control);
    control->cancel();
    gate.open();
    const Opened c = cancelled.get();
    EXPECT_EQ(c.result, photo_manager::open_failed);
    EXPECT_FALSE(c.photo);
    EXPECT_EQ(kept.get().result, photo_manager::open_ok);   // the worker survived the throw
    EXPECT_EQ(manager.queue_size(), 0u);
}

// The running callback releases the manager's last reference: the pool stops
// at once (so the queued requests are dropped uncalled) and must not join
// the very worker it runs on.
TEST_F(PhotoManager, DestroyedManagerDropsQueuedRequests)
{
    // Each queued callback holds a copy of token. waitReleased shows those callbacks were
    // destroyed, and later.count() of zero shows they never ran.
    const std::string path = plainJpeg(dir, 40, 30);
    auto manager = photo_manager::create(settings({{"hardware-concurrency", "1"}}));
    Gate gate;
    Latch first, released, later;
    auto token = std::make_shared<int>(0);
    manager->open_photo(path, [&](photo_manager::OpenResult, ss::photo_ptr) {
        first.arrive();
        gate.pass();
        manager.reset();
        released.arrive();
    });
    ASSERT_TRUE(first.waitFor(1));
    for (int i = 0; i < 3; ++i)
        manager->open_photo(path, [&later, token](photo_manager::OpenResult, ss::photo_ptr) { later.arrive(); });
    gate.open();
    ASSERT_TRUE(released.waitFor(1));
    EXPECT_TRUE(waitReleased(token));
    EXPECT_EQ(later.count(), 0);
}

// The decoded picture is a single plane with 3 bytes per pixel and no row padding: 180 × 3 per
// line and 180 × 135 × 3 in all.
TEST_F(PhotoManager, RotationRendersAgain)
{
    photo_manager manager;
    Completion done;
    manager.open_photo(plainJpeg(dir, 400, 300), done.callback());
    const Opened o = done.get();
    ASSERT_EQ(o.result, photo_manager::open_ok);
    ss::photo::Impl* impl = o.photo->get_impl();
    const auto picture = impl->get_video_data();
    EXPECT_EQ(picture->get_pixel_format(), 2);
    EXPECT_EQ(picture->get_planes_count(), 1);
    EXPECT_EQ(picture->get_line_size(0), 180 * 3);
    EXPECT_EQ(picture->get_data_size(), 180 * 135 * 3);
    EXPECT_EQ(picture->get_plane(0), picture->get_data());
    EXPECT_EQ(picture->get_plane(1), nullptr);
    EXPECT_EQ(picture->get_line_size(1), 0);

    // cw90 followed by cw270 returns the rotation to none. The picture fetched before rotating
    // already reports the turned 135 × 180 size, because it shares the photo's image.
    impl->rotate(rotate::cw90);
    EXPECT_EQ(o.photo->get_photo_desc().get_transform().rotation, rotate::cw90);
    EXPECT_LT(impl->width(), impl->height());
    // The picture follows the image it shares.
    EXPECT_EQ(picture->get_width(), 135);
    EXPECT_EQ(picture->get_height(), 180);
    impl->rotate(rotate::cw270);
    EXPECT_EQ(o.photo->get_photo_desc().get_transform().rotation, rotate::none);
    EXPECT_EQ(impl->get_video_data()->get_width(), 180);
    EXPECT_EQ(impl->get_video_data()->get_height(), 135);
}

// The Opened, and with it the photo, goes out of scope at the brace. The picture kept outside must
// still give its size, its data and a copy.
TEST_F(PhotoManager, PictureOutlivesItsPhoto)
{
    photo_manager manager;
    Completion done;
    manager.open_photo(plainJpeg(dir, 40, 30), done.callback());
    orvane::media::video_data_ptr picture;
    {
        Opened o = done.get();
        picture = o.photo->get_impl()->get_video_data();
    }
    // The photo is gone; the picture still owns the pixels it shows.
    EXPECT_EQ(picture->get_width(), 180);
    EXPECT_NE(picture->get_data()[picture->get_data_size() - 1], 0x100);
    const auto copy = picture->duplicate();
    EXPECT_EQ(copy->get_height(), 135);
}

} // namespace
