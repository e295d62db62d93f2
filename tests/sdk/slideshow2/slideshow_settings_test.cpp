/*
 * Tests the slideshow settings layer and two helpers beside it. A fixture holds one
 * RecordingSlideshow and feeds it media_settings maps of text keys. Each test then checks three
 * things: the parsed values in the settings record, the string of hooks fired ('F' for video
 * format, 'T' for timeline), and the captured info log. Further tests cover which hooks run while
 * apply_settings holds the timeline lock and what a parse error leaves behind. Two free functions
 * are also covered: frame_geometry, which turns a height and an aspect into an even frame, and
 * derive_timing, which sets slide length from the soundtrack.
 */
#include "slideshow_fixtures.h"

#include "support/log_capture.h"

#include "orvane/errors.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace framory::test::slideshow;
using framory::test::LogCapture;
using orvane::media_settings;
using orvane::orv_rational_t;

class SlideshowSettings : public testing::Test {
protected:
    // Each call builds a new map holding only the given pairs, so earlier keys are not sent again
    // and only the record keeps them. The order in which keys are applied is chosen by
    // apply_settings, not by the order of this list.
    void apply(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        auto map = media_settings::create();
        for (const auto& [key, value] : keys)
            map->set_param(key, value);
        impl.apply_settings(map);
    }
    // Returns a reference to the live record, so a read after each apply sees the values just
    // stored.
    const ss::slideshow_settings& record() const { return impl.settings(); }

    RecordingSlideshow impl;
};

// A limit of -1 means no cap, since get_slides_count caps only when the limit is above zero.
// Neither an empty map nor a null map fires a hook or writes to the log.
TEST_F(SlideshowSettings, NewRecordAndEmptyMaps)
{
    EXPECT_EQ(record().frame_rate, 0);
    EXPECT_EQ(record().frame_aspect.get(), (orv_rational_t{0, 1}));
    EXPECT_EQ(record().limit_slides, -1);
    EXPECT_FALSE(record().ken_burns);
    LogCapture info(orvane::orv_log_info);
    impl.apply_settings(media_settings::create());
    impl.apply_settings(nullptr);
    EXPECT_EQ(impl.hooks(), "");
    EXPECT_EQ(info.text(), "");
}

TEST_F(SlideshowSettings, AllNineKeysInOrderWithTheirHooks)
{
    LogCapture info(orvane::orv_log_info);
    // The keys are listed in reverse of the order apply_settings uses, and the unrelated key is
    // ignored. The ten hooks for nine keys come from video-frame-rate firing 'F' then 'T', which
    // matches the "FT" the parse-error test sees when the rate is the only key applied.
    apply({{"limit-slides", "4"}, {"transition-duration", "0.5"}, {"align-to-audio", "1"}, {"face-detect", "1"},
           {"ken-burns", "1"}, {"slide-duration", "2.5"}, {"frame-height", "720"}, {"frame-aspect", "16/9"},
           {"video-frame-rate", "29.97"}, {"unrelated", "x"}});
    EXPECT_EQ(impl.hooks(), "FTFFTTTTTT");
    EXPECT_DOUBLE_EQ(record().frame_rate, 29.97);
    EXPECT_EQ(record().frame_aspect.get(), (orv_rational_t{16, 9}));
    EXPECT_EQ(record().frame_height, 720);
    EXPECT_EQ(record().slide_duration_ms, 2500);
    EXPECT_TRUE(record().ken_burns);
    EXPECT_TRUE(record().face_detect);
    EXPECT_TRUE(record().align_to_audio);
    EXPECT_EQ(record().transition_duration_ms, 500);
    EXPECT_EQ(record().limit_slides, 4);
    const std::string log = info.text();
    std::size_t at = 0;
    for (const char* key : {"video-frame-rate", "frame-aspect", "frame-height", "slide-duration", "ken-burns",
                            "face-detect", "align-to-audio", "transition-duration", "limit-slides"}) {
        // Each search starts at the previous match, so a key logged out of order is not found and
        // the assertion fails.
        at = log.find(std::string("[common_slideshow_settings_impl] ") + key, at);
        ASSERT_NE(at, std::string::npos) << key << " missing or out of order in " << log;
    }
}

TEST_F(SlideshowSettings, HooksRunUnderTheTimelineLockOnlyForTimelineKeys)
{
    std::string heldDuring;
    // If try_lock fails, apply_settings holds the timeline lock during this hook ('L'). If it
    // succeeds, the lock is free, so it is released again at once and '-' is recorded.
    impl.onHook = [&](char) { heldDuring += impl.timeline_mutex().try_lock() ? (impl.timeline_mutex().unlock(), '-') : 'L'; };
    apply({{"slide-duration", "3"}});
    apply({{"ken-burns", "1"}});
    apply({{"align-to-audio", "0"}});
    apply({{"limit-slides", "0"}});
    apply({{"frame-height", "480"}});
    // slide-duration, align-to-audio and limit-slides fire their hook under the lock; ken-burns
    // and frame-height do not.
    EXPECT_EQ(heldDuring, "L-LL-");
}

TEST_F(SlideshowSettings, ValueForms)
{
    struct Case { const char* key; const char* text; std::function<bool()> check; };
    // All cases share one slideshow, so each apply lands on the state the earlier cases left, and
    // each check reads only its own key. A comma works as a decimal point: "2,5" gives 2500 ms and
    // "1,5" gives 3/2. "16//9" still gives 16/9, "4/0" is stored with its zero denominator, "+1"
    // and "01" count as true, and a negative limit is kept as given.
    const Case cases[] = {
        {"slide-duration", "2,5", [&] { return record().slide_duration_ms == 2500; }},
        {"video-frame-rate", "25", [&] { return record().frame_rate == 25; }},
        {"frame-aspect", "1,5", [&] { return record().frame_aspect.get() == orv_rational_t{3, 2}; }},
        {"frame-aspect", "1.5", [&] { return record().frame_aspect.get() == orv_rational_t{3, 2}; }},
        {"frame-aspect", "4/3", [&] { return record().frame_aspect.get() == orv_rational_t{4, 3}; }},
        {"frame-aspect", "16//9", [&] { return record().frame_aspect.get() == orv_rational_t{16, 9}; }},
        {"frame-aspect", "4/0", [&] { return record().frame_aspect.get() == orv_rational_t{4, 0}; }},
        {"ken-burns", "1", [&] { return record().ken_burns.get(); }},
        {"ken-burns", "0", [&] { return !record().ken_burns; }},
        {"ken-burns", "+1", [&] { return record().ken_burns.get(); }},
        {"ken-burns", "01", [&] { return record().ken_burns.get(); }},
        {"limit-slides", "-3", [&] { return record().limit_slides == -3; }},
    };
    for (const Case& c : cases) {
        apply({{c.key, c.text}});
        EXPECT_TRUE(c.check()) << c.key << "=" << c.text;
    }
}

TEST_F(SlideshowSettings, ParseErrorsKeepEarlierKeysAndLeaveLaterOnes)
{
    struct Case { const char* key; const char* text; bool invalidOperation; };
    // Only "1/2/3" raises invalid_operation; every other bad form raises bad_lexical_cast.
    const Case cases[] = {
        {"frame-aspect", "16:9", false}, {"frame-aspect", "1/2/3", true}, {"frame-aspect", "/9", false},
        {"frame-aspect", "a/9", false},  {"ken-burns", "true", false},    {"frame-height", "7.5", false},
        {"slide-duration", "two", false},
    };
    for (const Case& c : cases) {
        RecordingSlideshow fresh;
        auto map = media_settings::create();
        // set_param returns the map, so the calls chain. The rate is applied before the bad key
        // and limit-slides after it, which is why the rate reads 30, the limit stays -1 and the
        // hooks read "FT".
        map->set_param("video-frame-rate", "30")->set_param(c.key, c.text)->set_param("limit-slides", "7");
        try {
            fresh.apply_settings(map);
            ADD_FAILURE() << c.key << "=" << c.text << " was accepted";
        } catch (const orvane::errors::invalid_operation& e) {
            EXPECT_TRUE(c.invalidOperation) << c.text;
            EXPECT_STREQ(e.what(), "invalid operation");
        } catch (const boost::bad_lexical_cast&) {
            EXPECT_FALSE(c.invalidOperation) << c.text;
        }
        EXPECT_EQ(fresh.settings().frame_rate, 30) << c.text;
        EXPECT_EQ(fresh.settings().limit_slides, -1) << c.text;
        EXPECT_EQ(fresh.hooks(), "FT") << c.text;
        // The locks were released on the way out.
        fresh.apply_settings(media_settings::create("limit-slides", "2"));
        EXPECT_EQ(fresh.settings().limit_slides, 2);
    }
}

TEST(FrameGeometry, HeightAndAspectGiveAnEvenFrame)
{
    struct Case { double height; orv_rational_t aspect; int width, heightOut; };
    // Height is first rounded down to even, and width comes from that height and is also made
    // even. For example, 481 becomes 480, 480·16/9 = 853.3 becomes 852, and 721 becomes 720, which
    // gives 1280. A height of 0 succeeds with a 0×0 frame.
    const Case cases[] = {
        {1080, {16, 9}, 1920, 1080}, {720, {4, 3}, 960, 720}, {481, {16, 9}, 852, 480},
        {721, {16, 9}, 1280, 720},   {1080, {3, 2}, 1620, 1080}, {0, {16, 9}, 0, 0},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        ASSERT_TRUE(ss::frame_geometry(c.height, c.aspect, w, h)) << c.height;
        EXPECT_EQ(w, c.width) << c.height << " at " << c.aspect.num << "/" << c.aspect.den;
        EXPECT_EQ(h, c.heightOut) << c.height;
    }
    int w = 7, h = 7;
    EXPECT_FALSE(ss::frame_geometry(1080, {4, 0}, w, h));       // the renderer keeps its frame
    // A zero denominator, a numerator too large to give a frame, a negative height or a negative
    // aspect return false and leave w and h unchanged.
    EXPECT_FALSE(ss::frame_geometry(1080, {2147483647, 1}, w, h));
    EXPECT_FALSE(ss::frame_geometry(-2, {16, 9}, w, h));
    EXPECT_FALSE(ss::frame_geometry(720, {-16, 9}, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 7);
}

TEST(DerivedTiming, SlidesFollowTheSoundtrackOnlyWhenAligned)
{
    ss::slideshow_settings s;
    // derive_timing takes the settings, the slide count and the soundtrack length in ms. Zero
    // slides give zero for both total and slide length.
    ss::slideshow_timing t = ss::derive_timing(s, 0, DBL_MAX);
    EXPECT_EQ(t.total_ms, 0);
    EXPECT_EQ(t.slide_ms, 0);

    s.slide_duration_ms = 5000;
    s.transition_duration_ms = 1000;
    s.align_to_audio = true;
    // When aligned, the soundtrack sets the total and each slide gets 9000 / 3 = 3000 ms, while
    // the transition keeps its own 1000.
    t = ss::derive_timing(s, 3, 9000);
    EXPECT_EQ(t.total_ms, 9000);
    EXPECT_EQ(t.slide_ms, 3000);
    EXPECT_EQ(t.transition_ms, 1000);

    t = ss::derive_timing(s, 3, DBL_MAX);   // the silent track of unbounded length
    // With no usable audio length, the total falls back to 3 × 5000.
    EXPECT_EQ(t.total_ms, 15000);
    EXPECT_EQ(t.slide_ms, 5000);

    s.align_to_audio = false;
    t = ss::derive_timing(s, 3, 9000);
    EXPECT_EQ(t.slide_ms, 5000);
}

} // namespace
