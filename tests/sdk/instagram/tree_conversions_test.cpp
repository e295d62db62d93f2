// How the tree readers convert a member by the type of its field, seen
// through one field of each type: a post's "is_video" (bool) and
// "video_view_count" (int32), a user's "media_count" (uint64), a hashtag's
// "media_count" (int64) and a place's latitude (double).
#include "orvane/instagram/tree_readers.h"
#include "record_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram;
using framory::test::recordText;

namespace {

struct ConversionCase {
    const char* value;   // JSON text of the member
    const char* asBool;
    const char* asInt32;
    const char* asUInt64;
    const char* asInt64;
    const char* asDouble;
};

std::ostream& operator<<(std::ostream& out, const ConversionCase& row)
{
    return out << row.value;
}

nlohmann::json withMember(const char* key, const char* value)
{
    return nlohmann::json::parse(std::string("{\"") + key + "\":" + value + "}");
}

} // namespace

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, FollowsTheFieldType)
{
    const ConversionCase& row = GetParam();
    InstagramElementDescription flagged;
    from_json(withMember("is_video", row.value), flagged);
    EXPECT_EQ(recordText(flagged.isVideo), row.asBool);

    InstagramElementDescription viewed;
    from_json(withMember("video_view_count", row.value), viewed);
    EXPECT_EQ(recordText(viewed.videoViewCount), row.asInt32);

    UserDescription user;
    from_json(withMember("media_count", row.value), user);
    EXPECT_EQ(recordText(user.mediaCount), row.asUInt64);

    TagDescription tag;
    from_json(withMember("media_count", row.value), tag);
    EXPECT_EQ(recordText(tag.mediaCount), row.asInt64);

    PlaceDescription place;
    from_json(nlohmann::json{{"location", withMember("lat", row.value)}}, place);
    EXPECT_EQ(recordText(place.lat), row.asDouble);
}

// Booleans count as 0 and 1 for int32 and uint64 but not for int64 (a
// hashtag's count); fractions are cut toward zero; integers are narrowed
// modulo 2^N; a fraction beyond the target converts to nothing.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, Conversion,
    testing::Values(
        ConversionCase{"true", "1", "1", "1", "-", "-"},
        ConversionCase{"false", "0", "0", "0", "-", "-"},
        ConversionCase{"2.9", "-", "2", "2", "2", "2.8999999999999999"},
        ConversionCase{"-2.9", "-", "-2", "18446744073709551614", "-2", "-2.8999999999999999"},
        ConversionCase{"-5", "-", "-5", "18446744073709551611", "-5", "-5"},
        ConversionCase{"4294967297", "-", "1", "4294967297", "4294967297", "4294967297"},
        ConversionCase{"18446744073709551615", "-", "-1", "18446744073709551615", "-1", "1.8446744073709552e+19"},
        ConversionCase{"1e300", "-", "-", "-", "-", "1.0000000000000001e+300"},
        ConversionCase{"-1e19", "-", "-", "-", "-", "-1e+19"},
        ConversionCase{"\"5\"", "-", "-", "-", "-", "-"},
        ConversionCase{"null", "-", "-", "-", "-", "-"},
        ConversionCase{"[1]", "-", "-", "-", "-", "-"},
        ConversionCase{"{\"count\":1}", "-", "-", "-", "-", "-"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });
