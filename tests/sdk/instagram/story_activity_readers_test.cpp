// The tree readers of story items, activity entries, profile settings and
// the challenge type.
#include "orvane/instagram/tree_readers.h"
#include "record_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram;
using framory::test::recordText;

namespace {

// Reads a fresh item, so earlier values cannot leak between cases. Any parse exception propagates
// to the test.
InstagramStoryElementDescription story(const std::string& json)
{
    InstagramStoryElementDescription item;
    from_json(nlohmann::json::parse(json), item);
    return item;
}

// Builds a JSON list in which each entry's src names its own size and only the config keys carry
// sides. For {{640, 800}} it gives [{"src":"640x800","config_width":640,"config_height":800}], so
// the chosen address shows which size won. A comma is added once the list holds more than "[".
std::string resources(std::initializer_list<std::pair<int, int>> sizes)
{
    std::string list = "[";
    for (const auto& [width, height] : sizes) {
        list += (list.size() > 1 ? "," : "") + std::string(R"({"src":")") + std::to_string(width) + "x" +
            std::to_string(height) + R"(","config_width":)" + std::to_string(width) + R"(,"config_height":)" +
            std::to_string(height) + "}";
    }
    return list + "]";
}

} // namespace

TEST(StoryReader, TakesTheLargestPictureAndVideo)
{
    // Of the three resources, the one of 1080x1350 wins. The expected displayUrl is that
    // resource's address rather than "own", and expiring_at 200.5 is read as 200.
    const auto picture = story(R"({"id":"1","__typename":"GraphStoryImage","taken_at_timestamp":100,
        "expiring_at_timestamp":200.5,"owner":{"id":"9","username":"o"},"display_url":"own",
        "display_resources":)" + resources({{640, 800}, {1080, 1350}, {750, 937}}) + "}");
    InstagramStoryElementDescription expected;
    expected.id = "1", expected.typeName = "GraphStoryImage", expected.takenAt = 100, expected.expiringAt = 200;
    expected.ownerId = "9", expected.ownerUsername = "o";
    expected.isVideo = false, expected.mediaUrl = "1080x1350", expected.displayUrl = "1080x1350";
    EXPECT_EQ(recordText(picture), recordText(expected));

    // The media and video addresses come from the largest video resource, while displayUrl comes
    // from the largest display resource.
    const auto video = story(R"({"display_resources":)" + resources({{1080, 1350}}) +
                             R"(,"video_resources":)" + resources({{480, 852}, {720, 1280}}) +
                             R"(,"video_duration":4.5})");
    EXPECT_EQ(video.isVideo, true);
    EXPECT_EQ(video.mediaUrl, "720x1280");
    EXPECT_EQ(video.videoUrl, "720x1280");
    EXPECT_EQ(video.displayUrl, "1080x1350");
    EXPECT_EQ(video.videoDuration, 4.5);

    // The duration is read only for an item with videos.
    EXPECT_FALSE(story(R"({"video_duration":4.5,"display_url":"d"})").videoDuration);
    EXPECT_FALSE(story(R"({"video_resources":[{"url":"v"}],"video_duration":"4.5"})").videoDuration);
}

TEST(StoryReader, EqualSidesTakeTheLaterResourceForAnyCount)
{
    // The two resources are the same size with their sides swapped, and the later one, 1350x1080,
    // is chosen.
    EXPECT_EQ(story(R"({"display_resources":)" + resources({{1080, 1350}, {1350, 1080}}) + "}").mediaUrl,
              "1350x1080");
    // Beyond six resources, and with the winner far from the end.
    const auto many = story(R"({"display_resources":[)"
                            R"({"url":"a","width":9,"height":9},{"url":"b","width":9,"height":9},)"
                            R"({"url":"c","width":1,"height":1},{"url":"d","width":9,"height":9},)"
                            R"({"url":"e","width":2,"height":2},{"url":"f","width":9,"height":9},)"
                            R"({"url":"g","width":9,"height":9},{"url":"h","width":3,"height":3},)"
                            R"({"url":"i","width":9,"height":9},{"url":"j","width":4,"height":4}]})");
    // The 9x9 entries are a, b, d, f, g and i. The last of them, i, wins even though two smaller
    // entries follow it.
    EXPECT_EQ(many.mediaUrl, "i");
}

TEST(StoryReader, ResourceKeysAndFallbacks)
{
    // "url" before "src"; a side of 0 or of another type falls back to its config key.
    EXPECT_EQ(story(R"({"display_resources":[{"url":"u","src":"s","width":"640","config_width":5},
                        {"url":"","src":"big","width":6}]})").mediaUrl,
              "big");
    // The string width is not used, so config_width 7 applies, which is larger than 6 and selects
    // "u". In the case above, config_width 5 loses to width 6, and the empty url falls back to src
    // "big".
    EXPECT_EQ(story(R"({"display_resources":[{"url":"u","width":"640","config_width":7},
                        {"src":"s","width":6}]})").mediaUrl,
              "u");
    EXPECT_EQ(story(R"({"display_resources":[{"url":"a","width":true},{"url":"b","height":0.5}]})").mediaUrl,
              "a");

    // No resources: the item's own display address, no media address, no video flag.
    const auto plain = story(R"({"display_url":"d","display_resources":null,"owner":null})");
    EXPECT_EQ(plain.displayUrl, "d");
    EXPECT_EQ(plain.mediaUrl, "");
    EXPECT_FALSE(plain.isVideo);

    // A resource that is not an object refuses the whole item.
    InstagramStoryElementDescription item;
    item.id = "kept";
    // Both a non-object entry and a non-list value for video_resources throw parse_error 114 with
    // this exact message.
    for (const char* json : {R"({"display_resources":[{"url":"a"},5]})", R"({"video_resources":"v"})"}) {
        try {
            from_json(nlohmann::json::parse(json), item);
            ADD_FAILURE() << json;
        } catch (const nlohmann::json::parse_error& error) {
            EXPECT_STREQ(error.what(),
                         "[json.exception.parse_error.114] parse error: For MediaStoryElement parsing JSON must be an object");
        }
    }
    // The id set before the failed reads is unchanged, so a refused item leaves its target
    // untouched.
    EXPECT_EQ(item.id, "kept");
}

TEST(ActivityReader, EntriesWithUsersMediaAndComments)
{
    ActivityFeedDescription feed;
    // Five edges are given; the one keyed "nodes" has no node and is skipped, which leaves 4
    // elements.
    from_json(nlohmann::json::parse(R"({"timestamp":1700000000.5,"edge_web_activity_feed":{"edges":[
        {"node":{"id":"1_22_333","__typename":"GraphCommentMediaStory","type":3.7,"timestamp":5,"text":"hi",
                 "user":{"username":"u","id":"9","profile_pic_url":"p"},"media":{"shortcode":"abc"}}},
        {"nodes":{}},
        {"node":{"id":"1__22__333","text":"x","user":[1],"media":"m"}},
        {"node":{"id":"1_22","text":"y","type":"3"}},
        {"node":{"id":"1_2_3","text":""}}]}})"),
              feed);
    EXPECT_TRUE(feed.loaded);
    EXPECT_EQ(feed.timestamp, 1700000000.5);
    ASSERT_EQ(feed.elements.size(), 4u);

    const auto& first = feed.elements[0];
    EXPECT_EQ(first.typeName, "GraphCommentMediaStory");
    // The fractional type 3.7 is read as 3.
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.timestamp, 5);
    ASSERT_TRUE(first.user && first.media && first.comment);
    EXPECT_EQ(first.media->shortcode, "abc");
    CommentDescription comment;
    comment.id = "22", comment.text = "hi", comment.authorUsername = "u", comment.authorId = "9";
    comment.authorProfilePicUrl = "p";
    // The comment takes its id from the middle part of "1_22_333", its text from the node, and its
    // author fields from the user object.
    EXPECT_EQ(recordText(*first.comment), recordText(comment));

    // Doubled separators count as one; a user that is no object and media that
    // is no object stay absent.
    const auto& second = feed.elements[1];
    EXPECT_EQ(second.comment->id, "22");
    EXPECT_EQ(second.comment->authorUsername, "");
    EXPECT_FALSE(second.user);
    EXPECT_FALSE(second.media);
    // Two parts name no comment; an empty text gives none.
    EXPECT_EQ(feed.elements[2].comment->id, "");
    EXPECT_EQ(feed.elements[2].type, 0);
    EXPECT_FALSE(feed.elements[3].comment);
}

TEST(ActivityReader, AnEntryThatCannotBeReadEmptiesTheFeed)
{
    ActivityFeedDescription feed;
    feed.elements.resize(2);
    // The timestamp "x" reads as 0. The second edge's node is not an object, which clears the two
    // prefilled elements, yet loaded is still set.
    from_json(nlohmann::json::parse(R"({"timestamp":"x","edge_web_activity_feed":{"edges":[
        {"node":{"id":"1"}},{"node":"not an object"}]}})"),
              feed);
    EXPECT_TRUE(feed.loaded);
    EXPECT_EQ(feed.timestamp, 0);
    EXPECT_TRUE(feed.elements.empty());

    // With no activity key, the timestamp is read and the list stays empty.
    from_json(nlohmann::json::parse(R"({"timestamp":3})"), feed);
    EXPECT_TRUE(feed.loaded);
    EXPECT_EQ(feed.timestamp, 3);
    EXPECT_TRUE(feed.elements.empty());

    // The list reader alone passes the refusal on and keeps its list.
    std::vector<ActivityElementDescription> elements(1);
    // Read alone, the list throws and keeps its one prefilled element.
    EXPECT_THROW(from_json(nlohmann::json::parse(R"({"edges":[{"node":{"id":"1"}},{"node":5}]})"), elements),
                 nlohmann::json::parse_error);
    EXPECT_EQ(elements.size(), 1u);
}

TEST(ProfileReader, TakesOnlyValuesOfTheirType)
{
    ProfileInfoDescription profile;
    // is_email_confirmed as 1 is not a boolean and stays unset, gender 2.7 is read as 2, and
    // trust_days true is expected to read as 1.
    from_json(nlohmann::json::parse(R"({"first_name":"F","last_name":"L","email":"e","is_email_confirmed":1,
        "is_phone_confirmed":true,"username":"u","phone_number":"p","gender":2.7,"biography":"b",
        "external_url":"x","chaining_enabled":false,"presence_disabled":true,"business_account":false,
        "usertag_review_enabled":true,"custom_gender":"c","trusted_username":"t","trust_days":true})"),
              profile);
    ProfileInfoDescription expected;
    expected.firstName = "F", expected.lastName = "L", expected.email = "e", expected.isPhoneConfirmed = true;
    expected.username = "u", expected.phoneNumber = "p", expected.gender = 2, expected.biography = "b";
    expected.externalUrl = "x", expected.chainingEnabled = false, expected.presenceDisabled = true;
    expected.businessAccount = false, expected.usertagReviewEnabled = true, expected.customGender = "c";
    expected.trustedUsername = "t", expected.trustDays = 1;
    EXPECT_EQ(recordText(profile), recordText(expected));

    // A non-object input resets every field to its default.
    from_json(nlohmann::json::parse("[1]"), profile);
    EXPECT_EQ(recordText(profile), recordText(ProfileInfoDescription()));
}

TEST(ChallengeType, FirstChallengeOfTheSharedData)
{
    // Objects in this JSON library iterate in key order, so under Challenge the key "a" comes
    // before "b" and its type "A" is taken. A non-string type, an empty or non-container
    // Challenge, a misplaced entry_data, a root array, bad JSON and empty text all give "".
    const struct {
        const char* json;
        const char* type;
    } rows[] = {
        {R"({"entry_data":{"Challenge":[{"challengeType":"SelectVerificationMethodForm"}]}})",
         "SelectVerificationMethodForm"},
        {R"({"entry_data":{"Challenge":{"b":{"challengeType":"B"},"a":{"challengeType":"A"}}}})", "A"},
        {R"({"entry_data":{"Challenge":[{"challengeType":"A"},{"challengeType":"B"}]}})", "A"},
        {R"({"entry_data":{"Challenge":[{"challengeType":5}]}})", ""},
        {R"({"entry_data":{"Challenge":[]}})", ""},
        {R"({"entry_data":{"Challenge":null}})", ""},
        {R"({"entry_data":{"Challenge":"x"}})", ""},
        {R"({"entry_data":[{"Challenge":[{"challengeType":"A"}]}]})", ""},
        {R"({"config":{}})", ""},
        {R"([{"entry_data":{"Challenge":[{"challengeType":"A"}]}}])", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseChallengeType(row.json), row.type) << row.json;
    // Input nested 100000 levels deep is expected to give "" without a crash.
    EXPECT_EQ(parseChallengeType(std::string(100000, '[') + std::string(100000, ']')), "");
}
