/*
 * Checks extractTags and extractUsers, which read hashtags and mentions from a UTF-8 caption and
 * return them as wide strings in caption order, duplicates included. A tag or name starts after
 * its sign and runs to the first stop character.
 */
#include "orvane/instagram/caption_tags.h"

#include <gtest/gtest.h>

using namespace orvane::instagram;
using Words = std::vector<std::wstring>;

// "#" inside a tag starts the next tag, and a sign with nothing after it gives no tag. The
// characters on the row with commas and tabs stop a tag. The no-break space, the emoji, the
// underscore and the backslash stay inside it, and an invalid byte is skipped, which joins "bad"
// and "byte".
TEST(CaptionTags, HashtagsRunUpToTheFirstStopCharacter)
{
    const struct {
        const char* caption;
        Words tags;
    } rows[] = {
        {"#sun#sea #sky.", {L"sun", L"sea", L"sky"}},
        {"##word and # alone", {L"word"}},
        {"#snake_case_2024 #_", {L"snake_case_2024", L"_"}},
        {"\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5 #\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5!", {L"\u043C\u043E\u0440\u0435"}},
        {"#a\xE2\x84\x96" "b #c\\d", {L"a", L"c\\d"}},   // "№" ends a tag, a backslash belongs to it
        {"#emoji\xF0\x9F\x8C\x85 #no\xC2\xA0" "break", {L"emoji\U0001F305", L"no\u00A0break"}},
        {"#a,b #c-d #e'f #g(h #i[j #k/l #m<n #o@p #q\tr", {L"a", L"c", L"e", L"g", L"i", L"k", L"m", L"o", L"q"}},
        {"#repeat #repeat", {L"repeat", L"repeat"}},
        {"#bad\xFF" "byte", {L"badbyte"}},   // invalid UTF-8 is skipped
        {"no tags", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(extractTags(row.caption), row.tags) << row.caption;
}

TEST(CaptionTags, MentionsKeepDotsInsideNames)
{
    const struct {
        const char* caption;
        Words users;
    } rows[] = {
        // Changed: a dot inside a user name belongs to it, a trailing one does not.
        {"thanks @john.doe.", {L"john.doe"}},
        {"@a.b.c @x..y @.z", {L"a.b.c", L"x"}},
        {"@first@second #tag @third,", {L"first", L"second", L"third"}},
        {"mail me@example.com", {L"example.com"}},
        {"@ alone", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(extractUsers(row.caption), row.users) << row.caption;
}

// 100,000 characters show the reading has no length cap. The user is 100,000 + 1 inner dot +
// 100,000 = 200,001 characters, with the trailing dot dropped.
TEST(CaptionTags, LongTagsAreReadWhole)
{
    const std::string tag(100000, 'a');
    const auto tags = extractTags("#" + tag + " #" + tag + ".");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].size(), 100000u);
    const auto users = extractUsers("@" + tag + "." + tag + ".");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].size(), 200001u);
}
