/*
 * Tests a single slide. It opens a photo through the shared photo manager and runs any face
 * detection that open starts. It also checks which pan-and-zoom effect the slide picks from the
 * photo's shape or face, the effect of rotation, and saving and restoring all of this through the
 * properties text. Context builds the shared context each slide holds: a photo manager with two
 * loading threads, an optional face detector, and a settings record the test can change while
 * slides are live. open() turns the asynchronous completion into a blocking call bounded by a
 * deadline. The last tests cover failed and cancelled opens, and slides outliving their slideshow
 * while loads and detections are still in flight.
 */
#include "slideshow_fixtures.h"

#include "support/log_capture.h"

#include "orvane/base64.h"
#include "orvane/controller.h"
#include "orvane/image/face_detect.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/ken_burns.h"
#include "orvane/slideshow2/photo_manager.h"
#include "orvane/slideshow2/slide_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace {

using namespace framory::test::slideshow;
using framory::test::LogCapture;
using orvane::media_settings;
using orvane::image::face_detect_processor;
using orvane::image::image_transform;
using rotate = image_transform::rotate;

// The slideshow's shared record, writable by the test.
struct Context {
    // With withFaces off, face_detector stays unset. faceThreads sets the detector's worker count,
    // and 0 gives a detector that never answers.
    explicit Context(bool withFaces = true, unsigned long faceThreads = 1)
        : record(boost::make_shared<ss::slideshow_settings>()), shared(boost::make_shared<ss::slideshow_context>())
    {
        // Two loading threads; CancelledOrFailedOpenLeavesNoPhoto occupies both so that a slide's
        // open has to queue.
        shared->photos = ss::photo_manager::create(media_settings::create("hardware-concurrency", "2"));
        if (withFaces) {
            shared->face_detector = boost::make_shared<face_detect_processor>();
            shared->face_detector->init(faceThreads, "", cascadeXml());
        }
        // record and shared->settings are the same object, so a test that flips record's flags
        // changes what every live slide reads.
        shared->settings = record;
        record->ken_burns = true;
        record->face_detect = true;
    }

    boost::shared_ptr<ss::slideshow_settings> record;
    ss::slideshow_context_ptr shared;
};

// Each slide built this way holds c.shared, so the slide keeps the context alive after c is
// replaced.
ss::slide_ptr makeSlide(const Context& c) { return boost::make_shared<ss::common_slide>(c.shared); }

// The static_cast relies on the slide being a common_slide, which is what makeSlide builds.
ss::common_slide_impl& impl(const ss::slide_ptr& s) { return *static_cast<ss::common_slide_impl*>(s->get_impl()); }

// Opens and waits for the completion.
ss::slide::OpenResult open(const ss::slide_ptr& s, const std::string& path, const std::string& properties = {},
                           boost::shared_ptr<media_settings> settings = {})
{
    // The callback captures the promise through a shared pointer, so the promise lives as long as
    // the callback on whatever thread calls it.
    auto done = std::make_shared<std::promise<ss::slide::OpenResult>>();
    s->open_photo(path, settings, [done](ss::slide::OpenResult r) { done->set_value(r); }, properties);
    auto future = done->get_future();
    // Fails the test if the completion has not arrived by the deadline.
    EXPECT_EQ(future.wait_for(deadline), std::future_status::ready);
    return future.get();
}

// Unwraps both layers of a properties text and returns the ken-burns choice, failing the test if
// either layer does not read.
ss::ken_burns_desc choiceOf(const std::string& properties)
{
    ss::slide_properties_t outer;
    EXPECT_TRUE(ss::deserialize_impl(properties, outer));
    ss::ken_burns_desc choice;
    EXPECT_TRUE(ss::deserialize_impl(outer.ken_burns, choice));
    return choice;
}

// Builds a stored properties text the same way a slide writes one: each inner value is serialized,
// then the outer struct.
std::string properties(const ss::ken_burns_desc& choice, const orvane::image::photo_desc& photo)
{
    return ss::serialize_impl(ss::slide_properties_t{ss::serialize_impl(choice), orvane::image::serialize_impl(photo)});
}

// Compares two effects by the transforms they compute. Both get the same frame parameters, then
// their start and end positions must agree in scale and in both offsets.
void expectSamePositions(ss::ken_burns& a, ss::ken_burns& b)
{
    a.set_params(1920, 1080, 800, 499);
    b.set_params(1920, 1080, 800, 499);
    for (auto [pa, pb] : {std::make_pair(a.calc_start_pos(), b.calc_start_pos()),
                          std::make_pair(a.calc_end_pos(), b.calc_end_pos())}) {
        EXPECT_DOUBLE_EQ(pa.a, pb.a);
        EXPECT_DOUBLE_EQ(pa.tx, pb.tx);
        EXPECT_DOUBLE_EQ(pa.ty, pb.ty);
    }
}

class Slide : public testing::Test {
protected:
    // A fixed seed makes any rand-based choice, such as a random effect, repeat from run to run.
    void SetUp() override { std::srand(11); }
    // Holds the photos the tests generate, one directory per test.
    framory::test::TempDir dir;
};

TEST_F(Slide, WithoutPhotoManagerAnswersAtOnce)
{
    // A null context and a context without a photo manager must both fail the same way.
    for (const ss::slideshow_context_ptr& context : {ss::slideshow_context_ptr(), boost::make_shared<ss::slideshow_context>()}) {
        auto s = boost::make_shared<ss::common_slide>(context);
        int result = -1;
        // The completion runs before open_photo returns, and no control object is returned.
        EXPECT_FALSE(s->open_photo(messiJpeg(), {}, [&](ss::slide::OpenResult r) { result = r; }, {}));
        EXPECT_EQ(result, ss::slide::open_no_photo_manager);
        EXPECT_EQ(s->get_impl()->get_ken_burns(), nullptr);
        EXPECT_FALSE(s->thumbnail());
    }
}

TEST_F(Slide, BeforeTheLoadNothingIsKept)
{
    Context c(false);
    c.record->face_detect = false;
    auto s = makeSlide(c);
    {
        LogCapture warnings(orvane::orv_log_warning);
        // With no photo loaded there is nothing to store; the call returns an empty string and
        // logs a warning.
        EXPECT_EQ(s->get_properties(), "");
        EXPECT_NE(warnings.text().find("[common_slide_impl::get_properties] : empty photo"), std::string::npos);
    }
    s->rotate(rotate::cw90);   // no photo yet: not remembered
    ASSERT_EQ(open(s, plainJpeg(dir, 400, 300)), ss::slide::open_ok);
    EXPECT_EQ(s->get_impl()->get_photo()->get_photo_desc().get_transform().rotation, rotate::none);
    // A 400x300 photo scaled so its longer side is 180 gives a thumbnail 180 wide.
    EXPECT_EQ(s->thumbnail()->get_width(), 180);
    s->rotate(rotate::cw90);
    // After a quarter turn the photo is 300x400, so the long side 180 becomes the height and the
    // width is 180 × 300 / 400 = 135.
    EXPECT_EQ(s->thumbnail()->get_width(), 135);
    const ss::ken_burns_desc choice = choiceOf(s->get_properties());
    // rfind from position 0 tests for a prefix: a landscape id starts with ls_ and a portrait id
    // with pt_.
    EXPECT_EQ(choice.landscape.rfind("ls_", 0), 0u) << choice.landscape;
    EXPECT_EQ(choice.portrait.rfind("pt_", 0), 0u) << choice.portrait;
    // Detection was off for this context, so no face text is stored.
    EXPECT_EQ(choice.facedetect, "");
}

TEST_F(Slide, FaceFoundAfterTheLoadAimsTheEffect)
{
    Context c;
    auto s = makeSlide(c);
    ASSERT_EQ(open(s, messiJpeg()), ss::slide::open_ok);
    // The first call waits for the detection the load started.
    ss::ken_burns* effect = s->get_impl()->get_ken_burns();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->get_id(), "ken_burns_face");
    const auto face = impl(s).get_face_description();
    EXPECT_EQ(face.detected, 1);
    EXPECT_EQ(face.found, 1);
    EXPECT_NEAR(face.x, 0.45, 0.03);
    // The slide's effect must match one built directly from the detected face, with the same zoom
    // type and a factor of 1.1.
    auto expected = ss::ken_burns::create_zoom_face(face.x, face.y, static_cast<ss::ken_burns::zoom_type>(face.zoom_type), 1.1);
    expectSamePositions(*effect, *expected);
    // The stored face text is the face description's own serialize() output.
    EXPECT_EQ(choiceOf(s->get_properties()).facedetect, face.serialize());

    // Each call makes a new face effect, through the current rotation.
    s->rotate(rotate::cw90);
    ss::ken_burns* turned = s->get_impl()->get_ken_burns();
    double x = face.x, y = face.y;
    // correct_point maps the face centre into the rotated photo's coordinates before the expected
    // effect is built.
    rotate::correct_point(rotate::cw90, x, y);
    expected = ss::ken_burns::create_zoom_face(x, y, static_cast<ss::ken_burns::zoom_type>(face.zoom_type), 1.1);
    expectSamePositions(*turned, *expected);

    // Pan-and-zoom off: the static effect, face or not.
    c.record->ken_burns = false;
    // The effect is chosen on each call from the shared record, so flipping ken_burns takes effect
    // without reopening the photo.
    EXPECT_EQ(s->get_impl()->get_ken_burns()->get_id(), "ken_burns_static");
}

TEST_F(Slide, StoredPropertiesRestoreEverything)
{
    Context c;
    auto first = makeSlide(c);
    ASSERT_EQ(open(first, messiJpeg()), ss::slide::open_ok);
    ASSERT_NE(first->get_impl()->get_ken_burns(), nullptr);   // face known
    // The stored text now carries a detected face, a quarter turn and the effect choices.
    first->rotate(rotate::cw90);
    const std::string stored = first->get_properties();

    // Detection must not run again: this slide has no detector to run it with.
    Context noFaces(false);
    auto second = makeSlide(noFaces);
    LogCapture warnings(orvane::orv_log_warning);
    // No warning may appear; a detection attempt without a detector would log a skip warning.
    ASSERT_EQ(open(second, messiJpeg(), stored), ss::slide::open_ok);
    // Restoring and saving again gives back exactly the same text.
    EXPECT_EQ(second->get_properties(), stored);
    EXPECT_EQ(second->get_impl()->get_photo()->get_photo_desc().get_transform().rotation, rotate::cw90);
    EXPECT_EQ(second->thumbnail()->get_height(), 180);
    // The stored face alone is enough to pick the face effect.
    EXPECT_EQ(second->get_impl()->get_ken_burns()->get_id(), "ken_burns_face");
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(Slide, DamagedLayersAreLoggedAndSkipped)
{
    Context c(false);
    c.record->face_detect = false;
    const std::string photo = plainJpeg(dir, 400, 300);
    const orvane::image::photo_desc turned(photo, image_transform(rotate::cw180, true));
    struct Case { const char* what; std::string text; const char* warning; rotate::type rotation; };
    // Each case damages one layer. The unreadable layer is logged and left at its default, while a
    // readable photo layer still restores its rotation (cw180 in the second case).
    const Case cases[] = {
        {"outer layer", "not properties", "[open_photo] deserialize slide properties error", rotate::none},
        {"ken-burns layer", ss::serialize_impl(ss::slide_properties_t{"damaged", orvane::image::serialize_impl(turned)}),
         "[open_photo] deserialize ken burns error", rotate::cw180},
        {"photo layer", ss::serialize_impl(ss::slide_properties_t{ss::serialize_impl(ss::ken_burns_desc{"ls_tb_out", "pt_bt_out_2", ""}), "damaged"}),
         "[open_photo] deserialize photo desc error", rotate::none},
    };
    for (const Case& k : cases) {
        auto s = makeSlide(c);
        LogCapture warnings(orvane::orv_log_warning);
        EXPECT_NO_THROW(ASSERT_EQ(open(s, photo, k.text), ss::slide::open_ok)) << k.what;
        EXPECT_NE(warnings.text().find(k.warning), std::string::npos) << k.what << ": " << warnings.text();
        EXPECT_EQ(s->get_impl()->get_photo()->get_photo_desc().get_transform().rotation, k.rotation) << k.what;
    }
    // With only the photo layer damaged, the stored landscape id stays in force and maps to its
    // effect.
    auto s = makeSlide(c);
    ASSERT_EQ(open(s, photo, cases[2].text), ss::slide::open_ok);
    EXPECT_EQ(choiceOf(s->get_properties()).landscape, "ls_tb_out");
    EXPECT_EQ(s->get_impl()->get_ken_burns()->get_id(), "ken_burns_landscape_tb_zoom_out");
}

// A storyboard naming an effect this version lacks still opens: the slide
// logs it and keeps a random effect of that type.
TEST_F(Slide, UnknownEffectIdFallsBackToARandomOne)
{
    Context c(false);
    c.record->face_detect = false;
    auto s = makeSlide(c);
    // A landscape id that no effect has, paired with a valid portrait id.
    const std::string foreign = properties({"ls_nowhere", "pt_bt_out_2", ""}, orvane::image::photo_desc(messiJpeg()));
    LogCapture warnings(orvane::orv_log_warning);
    ASSERT_EQ(open(s, messiJpeg(), foreign), ss::slide::open_ok);
    EXPECT_NE(warnings.text().find("[open_photo] unknown effect id ls_nowhere"), std::string::npos) << warnings.text();
    const ss::ken_burns_desc choice = choiceOf(s->get_properties());
    EXPECT_EQ(choice.landscape.rfind("ls_", 0), 0u) << choice.landscape;
    // Only the unknown id is replaced; the valid portrait choice is kept.
    EXPECT_EQ(choice.portrait, "pt_bt_out_2");
    EXPECT_NE(s->get_impl()->get_ken_burns(), nullptr);
}

TEST_F(Slide, EffectFollowsThePhotoShape)
{
    Context c(false);
    c.record->face_detect = false;
    struct Case { int w, h; const char* prefix; };
    // A square photo counts as landscape.
    for (const Case& k : {Case{300, 400, "ken_burns_portrait"}, Case{400, 300, "ken_burns_landscape"},
                          Case{400, 400, "ken_burns_landscape"}}) {
        auto s = makeSlide(c);
        ASSERT_EQ(open(s, plainJpeg(dir, k.w, k.h, std::to_string(k.w) + "x" + std::to_string(k.h) + ".jpg")),
                  ss::slide::open_ok);
        EXPECT_EQ(s->get_impl()->get_ken_burns()->get_id().rfind(k.prefix, 0), 0u) << k.w << "x" << k.h;
    }
}

TEST_F(Slide, WaitingForAFaceEndsWhenDetectionIsSwitchedOff)
{
    Context c(true, 0);   // a detector without workers: the answer never comes
    auto s = makeSlide(c);
    ASSERT_EQ(open(s, messiJpeg()), ss::slide::open_ok);
    // The open completes without waiting for detection, which stays pending because no worker runs
    // it.
    EXPECT_TRUE(impl(s).is_face_detect_in_progress());
    // get_ken_burns blocks while a face is pending, so it runs on its own thread and must still be
    // blocked after 100 ms.
    auto effect = std::async(std::launch::async, [&] { return s->get_impl()->get_ken_burns(); });
    EXPECT_EQ(effect.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Turning detection off in the shared record must release the waiter, which then falls back to
    // a landscape effect.
    c.record->face_detect = false;
    ASSERT_EQ(effect.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(effect.get()->get_id().rfind("ken_burns_landscape", 0), 0u);
    // The released wait leaves no face marked as found.
    EXPECT_FALSE(impl(s).is_face_deteced());
}

TEST_F(Slide, WithoutADetectorTheRendererDoesNotWait)
{
    Context c(false);
    auto s = makeSlide(c);
    LogCapture warnings(orvane::orv_log_warning);
    ASSERT_EQ(open(s, messiJpeg()), ss::slide::open_ok);
    ss::ken_burns* effect = s->get_impl()->get_ken_burns();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->get_id().rfind("ken_burns_landscape", 0), 0u);
    // Without a detector the open logs that detection was skipped, so nothing stays pending for
    // get_ken_burns to wait on.
    EXPECT_NE(warnings.text().find("[common_slide_impl::face_detect] skip face detect"), std::string::npos);
    EXPECT_FALSE(impl(s).is_face_detect_in_progress());
}

TEST_F(Slide, CancelledOrFailedOpenLeavesNoPhoto)
{
    Gate gate;
    Latch busy, left;
    Context c(false);
    auto s = makeSlide(c);
    // A path with no file makes the open fail, and the slide keeps neither a thumbnail nor an
    // effect.
    EXPECT_EQ(open(s, dir.file("missing.jpg")), ss::slide::open_failed);
    EXPECT_FALSE(s->thumbnail());
    EXPECT_EQ(s->get_impl()->get_ken_burns(), nullptr);

    // Hold both loading threads, queue the open, cancel it.
    for (int i = 0; i < 2; ++i)
        c.shared->photos->open_photo(messiJpeg(), [&](ss::photo_manager::OpenResult, ss::photo_ptr) {
            // Each held load signals that it has started, blocks at the gate until the gate opens,
            // then signals that it has left.
            busy.arrive();
            gate.pass();
            left.arrive();
        });
    // Both loading threads are now busy, so the slide's open waits in the queue.
    ASSERT_TRUE(busy.waitFor(2));
    auto done = std::make_shared<std::promise<ss::slide::OpenResult>>();
    auto control = s->open_photo(messiJpeg(), {}, [done](ss::slide::OpenResult r) { done->set_value(r); }, {});
    ASSERT_TRUE(control);
    // Cancelled while still queued, the open completes with open_failed once the gate frees the
    // workers.
    control->cancel();
    gate.open();
    auto result = done->get_future();
    ASSERT_EQ(result.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(result.get(), ss::slide::open_failed);
    EXPECT_FALSE(s->get_impl()->get_photo());
    // The pool may be torn down on one of its own workers (the cancelled
    // completion can hold the slide last), so nothing joins them for us.
    ASSERT_TRUE(left.waitFor(2));
}

// Slides removed, and the whole slideshow released, while their photos load
// and their faces are detected: every completion finds its slide gone or
// alive, never freed (ASan/TSan watch this one).
TEST_F(Slide, SlideshowGoesAwayWhileRequestsAreInFlight)
{
    // The callbacks capture these by reference, so they sit outside the block and outlive the
    // context and the slideshow.
    Latch completions;
    int opened = 0;
    {
        Context c;
        auto show = makeSlideshow(c.shared);
        const std::string basketball = basketballJpeg(dir);
        for (int i = 0; i < 8; ++i) {
            auto s = show->add_slide();
            // Odd slides and even slides open different photos, so several loads and face
            // detections run at once.
            s->open_photo(i % 2 ? messiJpeg() : basketball, {}, [&](ss::slide::OpenResult) { completions.arrive(); }, {});
            ++opened;
        }
        // Slide 0 goes, then index 3 of the seven left, while their loads may still be running.
        show->remove_slide(0);
        show->remove_slide(3);
        auto kept = show->get_slide(1);
        show.reset();   // the slideshow goes; one slide is still held
        c = Context(false);   // and so does the test's share of the context
        // Every open still completes, including those of the removed slides.
        ASSERT_TRUE(completions.waitFor(opened));
        kept->get_impl()->get_ken_burns();   // may wait for its face; must not hang or crash
    }
    // Checked after the block, once the context, the slideshow and the kept slide have all been
    // released.
    EXPECT_EQ(completions.count(), opened);
}

} // namespace
