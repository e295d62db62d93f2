// The texts a parse process derives: media file names in local time, which
// post ids may name a file, the inside-the-folder check, source identifiers
// and the filter's log text.
#include "orvane/instagram2/parse_process_texts.h"
#include "orvane/instagram2/subscription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace orvane::instagram2;

namespace {

// Names are local times: pin the zone for the case and restore it after.
class InZone {
public:
    // Keeps any current TZ value in old_ so the destructor can restore it. When TZ was unset,
    // getenv returns null and old_ stays empty, so the destructor unsets TZ rather than setting it
    // to an empty string.
    explicit InZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ. Without it, local-time conversions could keep the
        // previous zone and the expected names would depend on the machine.
        tzset();
    }
    ~InZone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // The TZ value found at construction, or empty when none was set.
    std::optional<std::string> old_;
};

} // namespace

// Berlin is UTC+1 in winter and UTC+2 in summer, so both offsets are checked. 08:05:03 UTC becomes
// 09.05.03 and 11:22:10 UTC becomes 13.22.10. Each name is the date, then the time with dots, then
// the id.
TEST(ParseProcessTexts, FileNamesAreTheLocalTakenAtTimeAndTheId)
{
    InZone berlin("Europe/Berlin");
    orvane::instagram::InstagramElementDescription post;
    post.id = "7_1";
    post.takenAt = 1577865903;   // 2020-01-01 08:05:03 UTC
    EXPECT_EQ(createFileName(post), L"2020-01-01 09.05.03 7_1");
    post.takenAt = 1556968930;   // 2019-05-04 11:22:10 UTC, summer time
    post.id = "1234_567";
    EXPECT_EQ(createFileName(post), L"2019-05-04 13.22.10 1234_567");
    // With no post time, the name is the id alone, with no date part.
    post.takenAt.reset();
    EXPECT_EQ(createFileName(post), L"1234_567");
}

// Ids are checked as raw UTF-8 bytes. Separators, a leading dot, spaces, control characters and
// malformed sequences are refused, while multi-byte letters and U+00A0 pass. A run of 200
// characters passes and 201 fails.
TEST(ParseProcessTexts, OnlyPlainIdsNameFiles)
{
    const struct {
        std::string id;
        bool safe;
    } cases[] = {
        {"987_55", true},           {"a.b-c_D9", true},     {"harbour_views_profilepic", true},
        {"", false},                {"../x", false},        {"a/b", false},
        {".hidden", false},         {"..", false},          {"a b", false},
        {"a\\b", false},            {"a\nb", false},        {"caf\xc3\xa9", true},
        {"91_\xd0\xb7\xd0\xb0\xd0\xba\xd0\xb0\xd1\x82", true},   // a Cyrillic hashtag's posts
        {"\xf0\x9f\x8c\x85", true},   // U+1F305
        {"a\xc0\xaf" "b", false},          // "/" in an overlong form
        {"a\xc2\x85" "b", false},          // a C1 control
        {"a\xed\xa0\x80", false},      // a surrogate
        {"a\xd0", false},                // cut short
        {"a\xff" "b", false},               {"a\xc2\xa0" "b", true},   // U+00A0
        {std::string(200, '1'), true}, {std::string(201, '1'), false},
    };
    // The id goes into the failure message so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(isSafePostId(c.id), c.safe) << c.id;
}

// Only a path below the folder counts. The folder itself, a path climbing out with '..', another
// folder, and a sibling whose name merely starts with the folder's name are all refused.
TEST(ParseProcessTexts, PathsMustLieStrictlyInsideTheFolder)
{
    EXPECT_TRUE(liesInside(L"/lib/harbour_views", L"/lib/harbour_views/a.jpg"));
    EXPECT_TRUE(liesInside(L"/lib/harbour_views", L"/lib/harbour_views/.thumb.nimbra/a.jpg"));
    EXPECT_FALSE(liesInside(L"/lib/harbour_views", L"/lib/harbour_views"));
    EXPECT_FALSE(liesInside(L"/lib/harbour_views", L"/lib/harbour_views/../x.jpg"));
    EXPECT_FALSE(liesInside(L"/lib/harbour_views", L"/lib/other/x.jpg"));
    EXPECT_FALSE(liesInside(L"/lib/harbour_views", L"/lib/harbour_views_2/x.jpg"));
}

TEST(ParseProcessTexts, IdentifiersAndFilterTexts)
{
    const struct {
        std::int32_t type;
        const char* identifier;
    } kinds[] = {{Subscription::User, "x"},          {Subscription::Tag, "#x"}, {Subscription::Location, "loc:x"},
                 {Subscription::Saved, "saved:x"}, {0, ""},                  {9, ""}};
    // Each known type puts its own prefix before the name. The unknown types 0 and 9 give an empty
    // identifier.
    for (const auto& kind : kinds) {
        SubscripriptionInfo info;
        info.name = "x";
        info.type = kind.type;
        EXPECT_EQ(subscriptionIdentifier(info), kind.identifier);
    }

    // With every kind off and no dates, the filter text is empty.
    SubscriptionFilter none;
    none.downloadPhotos = none.downloadVideos = none.downloadStories = none.downloadHighlights = false;
    none.downloadTaggedPosts = false;
    EXPECT_EQ(formatFilter(none), "");
    SubscriptionFilter some = none;
    some.fromDateTime = 1500000000;
    some.downloadPhotos = some.downloadVideos = true;
    // The dates come first, then the enabled kinds in a fixed order, joined by '; '.
    EXPECT_EQ(formatFilter(some), "filter: [from date: 1500000000; photos; videos]");
    // The expected text lists every kind, so a default filter has them all on. A from date of 0 is
    // still printed, so a date counts as set by its presence, not by its value.
    SubscriptionFilter all;
    all.fromDateTime = 0;
    all.toDateTime = 5;
    all.downloadTaggedPosts = true;
    EXPECT_EQ(formatFilter(all), "filter: [from date: 0; to date: 5; photos; videos; stories; highlights; tagged]");
}
