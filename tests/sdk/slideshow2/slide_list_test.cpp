/*
 * Tests a slideshow's ordered slide list: adding, inserting, moving, removing, clearing and
 * looking slides up by index, along with the timeline hook recorded on each change. The fixture
 * keeps every slide it made in creation order. order() can then spell the list as letters (the
 * first slide made is A), so each test states the expected list as a short string. Bad indexes
 * must throw, log one record and leave both the list and the hook recording untouched. A slide
 * limit hides slides from the counted view, while a factory that throws must leave the list empty
 * and its lock free.
 */
#include "slideshow_fixtures.h"

#include "support/log_capture.h"

#include "orvane/errors.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace framory::test::slideshow;
using framory::test::LogCapture;
using orvane::media_settings;

class SlideList : public testing::Test {
protected:
    // The slides in list order, as letters given in the order they were made.
    std::string order()
    {
        std::string letters;
        for (std::size_t i = 0; i < show->get_slides_count(); ++i)
            letters += name(show->get_slide(i));
        return letters;
    }
    // Finds the slide in made by pointer identity, so index 0 gives 'A'. A slide the fixture never
    // recorded reads as '?', which puts a stray slide in the letters instead of skipping it.
    char name(const ss::slide_ptr& s)
    {
        for (std::size_t i = 0; i < made.size(); ++i)
            if (made[i] == s)
                return static_cast<char>('A' + i);
        return '?';
    }
    // Appends three slides through add_slide and records them, so the list reads "ABC" when both
    // the list and made start empty.
    void addThree()
    {
        for (int i = 0; i < 3; ++i)
            made.push_back(show->add_slide());
    }
    // The recording's string of hook calls; in the tests below each timeline notification shows as
    // one T.
    std::string hooks() const { return show->recording().hooks(); }

    // Each test gets a fresh slideshow from the fixture, so slide counts and hook recordings start
    // from nothing.
    boost::shared_ptr<TestSlideshow> show = makeSlideshow();
    std::vector<ss::slide_ptr> made;
};

TEST_F(SlideList, AddInsertAndNotifications)
{
    EXPECT_EQ(show->get_slides_count(), 0u);
    const ss::slide_ptr first = show->add_slide();
    ASSERT_TRUE(first);
    EXPECT_EQ(show->get_slides_count(), 1u);
    EXPECT_EQ(show->get_slide(0), first);
    made.push_back(first);
    made.push_back(show->insert_slide(1));   // index == count appends
    // Inserting at 0 puts the third slide, C, in front of A and B, giving CAB.
    made.push_back(show->insert_slide(0));
    EXPECT_EQ(order(), "CAB");
    // Two adds and one insert give three changes and three timeline notifications.
    EXPECT_EQ(hooks(), "TTT");
    // B was made second and now sits after C and A, so index_of finds it at 2.
    EXPECT_EQ(show->index_of(made[1]), 2u);
}

TEST_F(SlideList, MovesBothWays)
{
    struct Case { std::size_t from, to; const char* expected; };
    // Moving 0 to 2 takes A out and puts it last (BCA), moving 2 to 0 brings C to the front (CAB),
    // and equal indexes leave ABC.
    for (const Case& c : {Case{0, 2, "BCA"}, Case{2, 0, "CAB"}, Case{1, 1, "ABC"}}) {
        // Clearing both the list and made resets the letters, so every case starts again from ABC.
        show->clear();
        made.clear();
        addThree();
        show->move_slide(c.from, c.to);
        EXPECT_EQ(order(), c.expected) << c.from << "→" << c.to;
    }
}

TEST_F(SlideList, BadIndexesThrowAndChangeNothing)
{
    addThree();
    // Snapshot of the hooks after setup; none of the failing calls below may add to it.
    const std::string before = hooks();
    struct Case { const char* what; std::function<void()> call; const char* record; };
    // An index equal to the count is valid for insert, where it appends, but not for move, remove
    // or get. Each case expects that call's own log record naming the index and the count.
    const Case cases[] = {
        {"insert count+1", [&] { show->insert_slide(4); },
         "[common_slideshow_impl::insert_slide] invalid index 4 (slides count: 3)"},
        {"move from count", [&] { show->move_slide(3, 0); },
         "[common_slideshow_impl::move_slide] invalid index 'from' 3 (slides count: 3)"},
        {"move to count", [&] { show->move_slide(0, 3); },
         "[common_slideshow_impl::move_slide] invalid index 'to' 3 (slides count: 3)"},
        {"remove count", [&] { show->remove_slide(3); },
         "[common_slideshow_impl::remove_slide] invalid index 3 (slides count: 3)"},
        {"get count", [&] { show->get_slide(3); },
         "[common_slideshow_impl::get_slide] invalid index 3 (slides count: 3)"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so one case's record cannot satisfy the next case's check.
        LogCapture errors(orvane::orv_log_error);
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const orvane::errors::failure& e) {
            // The exception text is the same generic message for every call; the index and count
            // appear only in the log.
            EXPECT_STREQ(e.what(), "invalid index") << c.what;
        }
        EXPECT_NE(errors.text().find(c.record), std::string::npos) << c.what << ": " << errors.text();
        EXPECT_EQ(order(), "ABC") << c.what;
    }
    EXPECT_EQ(hooks(), before);
}

TEST_F(SlideList, LastIndexAndRemovedSlides)
{
    addThree();
    EXPECT_EQ(show->get_slide(2), made[2]);
    show->remove_slide(2);
    EXPECT_EQ(order(), "AB");
    // A removed slide stays usable by its holders but is no longer found.
    EXPECT_TRUE(made[2]->get_properties().empty());
    LogCapture errors(orvane::orv_log_error);
    // The inner try checks the message and rethrows, so EXPECT_THROW still sees the exception's
    // type.
    EXPECT_THROW(
        try { show->index_of(made[2]); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "slide not found");
            throw;
        },
        std::runtime_error);
    EXPECT_NE(errors.text().find("[common_slideshow_impl::index_of] slide not found"), std::string::npos);
}

TEST_F(SlideList, ClearOnEmptyListStillNotifies)
{
    // Clearing an empty list still notifies once, giving a single T.
    show->clear();
    EXPECT_EQ(hooks(), "T");
    addThree();
    show->clear();
    EXPECT_EQ(show->get_slides_count(), 0u);
    // One T from the first clear, three from the adds and one from the second clear make five.
    EXPECT_EQ(hooks(), "TTTTT");
}

TEST_F(SlideList, AddAppendsBehindALimit)
{
    for (int i = 0; i < 5; ++i)
        made.push_back(show->add_slide());
    // A limit of 2 shrinks the counted view to the first two slides without dropping the other
    // three.
    show->apply_settings(media_settings::create("limit-slides", "2"));
    EXPECT_EQ(show->get_slides_count(), 2u);
    const ss::slide_ptr added = show->add_slide();
    // recording() exposes the full list: the five earlier slides plus the one just added.
    EXPECT_EQ(show->recording().get_all_slides_count(), 6u);
    EXPECT_EQ(show->recording().get_slide(5), added);   // the end of the whole list, not index 2
    // A limit of -1 lifts the limit, and all six slides are counted again.
    show->apply_settings(media_settings::create("limit-slides", "-1"));
    EXPECT_EQ(show->get_slides_count(), 6u);
}

TEST_F(SlideList, FactoryFailureLeavesTheListAsItWas)
{
    // A bare list whose slide factory always throws; the only override that does any work is the
    // timeline hook, which counts notifications.
    struct Throwing : ss::common_slideshow_impl {
        Throwing() : common_slideshow_impl([]() -> ss::slide_ptr { throw std::runtime_error("no slide"); }) {}
        boost::shared_ptr<orvane::media::av_source> get_slideshow_source() override { return {}; }
        void set_audio(boost::shared_ptr<orvane::media::audio_track>) override {}
        void apply_settings(boost::shared_ptr<media_settings>) override {}
        void output_enabled(bool) override {}
        void require_photos(bool) override {}
        void on_change_timeline() override { ++timeline; }
        void on_change_video_format() override {}
        int timeline = 0;
    } list;
    // Both add and insert call the factory, and both must pass its exception out.
    EXPECT_THROW(list.add_slide(), std::runtime_error);
    EXPECT_THROW(list.insert_slide(0), std::runtime_error);
    EXPECT_EQ(list.get_slides_count(), 0u);
    // No slide was added, so the hook never ran.
    EXPECT_EQ(list.timeline, 0);
    // The list lock was released on the way out.
    list.clear();
    EXPECT_EQ(list.timeline, 1);
}

} // namespace
