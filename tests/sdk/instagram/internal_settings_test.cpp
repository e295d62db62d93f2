/*
 * Checks how InternalSettigns builds its query strings and page sizes. createDefault and
 * createFromJson are compared getter by getter, through allValues, against the built-in table.
 * Text that is not JSON must surface as the JSON library's parse_error. Two parameterized suites
 * pin which JSON values a page size and a query accept. Keys that are missing, of the wrong type
 * or holding unusable values leave the built-in value in place, and keys the settings don't know
 * are ignored.
 */
#include "orvane/instagram/internal_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using orvane::instagram::InternalSettigns;

namespace {

// Kept apart from kDefaults so the Query cases can name the value they fall back to.
const std::string kDefaultLikesQuery = "query_hash=d5d763b1e2acf209d62d22d184488e57";

// Every getter, in the order of the interface.
std::vector<std::string> allValues(const InternalSettigns& s)
{
    // Numbers become decimal text so one vector of strings compares every getter at once. The
    // order here must match kDefaults and the expected vector in EveryKeyReachesItsGetter position
    // by position, or values are compared against the wrong getter.
    return {s.getLikesQuery(),
            s.getTagPostsQuery(),
            s.getLocationPostsQuery(),
            s.getUserPostsQuery(),
            s.getSavedPostQuery(),
            s.getCommentsQuery(),
            std::to_string(s.getUserPostsPageSize()),
            std::to_string(s.getTagsPageSize()),
            std::to_string(s.getLocationsPageSize()),
            std::to_string(s.getRelationshipPageSize()),
            std::to_string(s.getFollowersPageSize()),
            std::to_string(s.getCommentsPageSize()),
            std::to_string(s.getTaggedPostsPageSize()),
            s.getFollowingQuery(),
            s.getFollowersQuery(),
            s.getReceiveAllHighlightsInfoQuery(),
            s.getReceiveStoriesHighlightsContentQuery(),
            s.getTaggedPostsQuery()};
}

// Built-in values in allValues order: six queries, then the seven page sizes as text (user posts
// 12, tags 24, locations 24, relationship 24, followers 40, comments 40, tagged posts 12), then
// five more queries.
const std::vector<std::string> kDefaults = {
    kDefaultLikesQuery,
    "query_hash=9b498c08113f1e09617a1703c22b2f32",
    "query_hash=36bd0f2bf5911908de389b8ceaa3be6d",
    "query_hash=56a7068fea504063273cc2120ffd54f3",
    "query_hash=2ce1d673055b99250e93b6f88f878fde",
    "query_hash=bc3296d1ce80a24b1b6e40b1e72903f5",
    "12", "24", "24", "24", "40", "40", "12",
    "query_hash=d04b0a864b4b54837c0d870b0e77e076",
    "query_hash=c76146de99bb02f6415203be841dd25a",
    "query_hash=d4d88dc1500312af6f937f7b804c68c3",
    "query_hash=c9c56db64beb4c9dea2d17740d0259d9",
    "query_hash=31fe64d9463cbbe58319dced405c6206",
};

} // namespace

// A top-level value that is not an object, an empty object, or an object with no key the settings
// read all end in the defaults. The last document uses commentsQuery, while the comments getter
// reads commentQuery, so neither of its keys is picked up.
TEST(InternalSettings, DocumentsWithoutUsableKeysGiveTheBuiltInClient)
{
    EXPECT_EQ(allValues(*InternalSettigns::createDefault()), kDefaults);
    for (const char* document : {"{}", "[]", "42", "\"text\"", "null", R"({"commentsQuery":"a=b","other":1})"})
        EXPECT_EQ(allValues(*InternalSettigns::createFromJson(document)), kDefaults) << document;
}

// Invalid JSON is not turned into defaults; the parse_error reaches the caller. That holds for
// empty text, a truncated object, trailing content after a complete value, a member with no value,
// and arrays nested 100000 deep.
TEST(InternalSettings, TextThatIsNotJsonThrowsTheParseError)
{
    for (const char* document : {"", "{", "{} {}", "{\"likesQuery\":}"})
        EXPECT_THROW(InternalSettigns::createFromJson(document), nlohmann::json::parse_error) << document;
    EXPECT_THROW(InternalSettigns::createFromJson(std::string(100000, '[') + std::string(100000, ']')),
                 nlohmann::json::parse_error);
}

// Each key gets a distinct value, so a key wired to the wrong getter shows up as a mismatch at its
// position. The last query shows that underscore, hyphen and upper case are taken in the name.
TEST(InternalSettings, EveryKeyReachesItsGetter)
{
    // Five keys differ from their getters' names.
    const auto settings = InternalSettigns::createFromJson(R"({
        "likesQuery": "q=1", "tagPostsQuery": "q=2", "locationPostsQuery": "q=3", "userPostsQuery": "q=4",
        "savedPostQuery": "q=5", "commentQuery": "q=6",
        "userPostsPageSize": 7, "tagsPageSize": 8, "locationsPageSize": 9, "relationshipQueryPageSize": 10,
        "followersPageSize": 11, "commentQueryPageSize": 12, "taggedPostsPageSize": 13,
        "followingQuery": "q=14", "followersQuery": "q=15", "receiveAllRelsQuery": "q=16",
        "receiveRelsContentQuery": "q=17", "taggedPostsQuery": "q_x-Y=18"})");
    EXPECT_EQ(allValues(*settings),
              (std::vector<std::string>{"q=1", "q=2", "q=3", "q=4", "q=5", "q=6", "7", "8", "9", "10", "11", "12",
                                        "13", "q=14", "q=15", "q=16", "q=17", "q_x-Y=18"}));
}

// One userPostsPageSize document and the int the getter must return; the built-in default for this
// getter is 12.
struct PageSizeCase {
    const char* value;   // JSON text of "userPostsPageSize"
    int expected;
};

class PageSize : public testing::TestWithParam<PageSizeCase> {};

// The case text is pasted into the document unquoted, so string cases carry their own JSON quotes.
TEST_P(PageSize, ReadsNumbersBooleansAndDecimalText)
{
    const auto settings =
        InternalSettigns::createFromJson(std::string(R"({"userPostsPageSize": )") + GetParam().value + "}");
    EXPECT_EQ(settings->getUserPostsPageSize(), GetParam().expected);
}

// Floating numbers are cut toward zero: 30.9 gives 30 and -5.7 gives -5. 4294967326 is 2^32 + 30,
// so narrowing to 32 bits leaves 30. The lowest int is written -2147483647 - 1 because the literal
// 2147483648 does not fit in int. The accepted text cases are an optional sign followed by digits
// only. A space, a fraction point, trailing letters, a lone sign or a value above int's range
// leaves 12.
INSTANTIATE_TEST_SUITE_P(
    InternalSettings, PageSize,
    testing::Values(PageSizeCase{"\"30\"", 30}, PageSizeCase{"30.9", 30}, PageSizeCase{"true", 1},
                    PageSizeCase{"false", 0}, PageSizeCase{"\"+30\"", 30},
                    // No range check on page sizes.
                    PageSizeCase{"\"-5\"", -5}, PageSizeCase{"-5", -5}, PageSizeCase{"-5.7", -5},
                    PageSizeCase{"\"-2147483648\"", -2147483647 - 1},
                    // Integers are narrowed to 32 bits as the JSON library narrows them.
                    PageSizeCase{"4294967326", 30},
                    // Unusable: the default stays.
                    PageSizeCase{"\"30x\"", 12}, PageSizeCase{"\" 30\"", 12}, PageSizeCase{"\"\"", 12},
                    PageSizeCase{"\"3.0\"", 12}, PageSizeCase{"\"+\"", 12}, PageSizeCase{"\"2147483648\"", 12},
                    PageSizeCase{"null", 12}, PageSizeCase{"[30]", 12}, PageSizeCase{"{}", 12},
                    // A number beyond int is no page size (converting it would be undefined).
                    PageSizeCase{"1e300", 12}));

// One likesQuery document and the string the getter must return.
struct QueryCase {
    const char* value;   // JSON text of "likesQuery"
    std::string expected;
};

class Query : public testing::TestWithParam<QueryCase> {};

// The accepted cases are a non-empty name and a non-empty value, both made of letters, digits,
// underscore or hyphen, joined by a single '='. Non-strings, an empty side, a space, a second '=',
// '&', '#' or '%' all keep the built-in likes query.
TEST_P(Query, TakesOneNameValuePairOnly)
{
    const auto settings =
        InternalSettigns::createFromJson(std::string(R"({"likesQuery": )") + GetParam().value + "}");
    EXPECT_EQ(settings->getLikesQuery(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    InternalSettings, Query,
    testing::Values(QueryCase{"\"query_hash=0123abc\"", "query_hash=0123abc"}, QueryCase{"\"doc_id=17-8_x\"", "doc_id=17-8_x"},
                    QueryCase{"5", kDefaultLikesQuery}, QueryCase{"null", kDefaultLikesQuery},
                    // Changed from taking any string: the value goes into request
                    // addresses unencoded, so only the built-in form is taken.
                    QueryCase{"\"\"", kDefaultLikesQuery}, QueryCase{"\"query_hash=\"", kDefaultLikesQuery},
                    QueryCase{"\"=abc\"", kDefaultLikesQuery}, QueryCase{"\"a=b&c=d\"", kDefaultLikesQuery},
                    QueryCase{"\" a=b\"", kDefaultLikesQuery}, QueryCase{"\"a=b=c\"", kDefaultLikesQuery},
                    QueryCase{"\"a=b#x\"", kDefaultLikesQuery}, QueryCase{"\"a=%20\"", kDefaultLikesQuery}));
