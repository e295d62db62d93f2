/*
 * Checks that the description records behave as values. A default-built record of each listed type
 * holds no fact in any field. A sidecar record read from JSON, with nested children, owner,
 * location, comments and a JSON tree, copies into a record that shares nothing with the original.
 * recordText serves as a whole-record snapshot that is compared before and after changes.
 */
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram/tree_readers.h"
#include "record_text.h"

#include <gtest/gtest.h>

using namespace orvane::instagram;
using framory::test::IsOptional;
using framory::test::recordText;

namespace {

// This is an empty typed fixture. TYPED_TEST_SUITE runs HoldsNothing once for each type in
// Records.
template <typename Record>
class DefaultRecord : public testing::Test {};

using Records = testing::Types<InstagramElementDescription, UserDescription, SimpleLocation, CommentDescription,
                               PlaceDescription, TagDescription, PageInfoDescription, StatusDescription,
                               InstagramStoryElementDescription, HighlightInfoDescription, ProfileInfoDescription,
                               ActivityFeedDescription, ActivityElementDescription>;
TYPED_TEST_SUITE(DefaultRecord, Records);

// A new record holds no fact: no optional present, texts and lists empty,
// numbers 0, a null tree.
TYPED_TEST(DefaultRecord, HoldsNothing)
{
    // record{} value-initialises the aggregate, and pfr visits its fields in declaration order, so
    // field is the index printed on a failure. Each field falls into the first matching branch. A
    // field that is not optional, Tree or arithmetic (bool counts as arithmetic) must have
    // empty(), or this test does not compile.
    const TypeParam record{};
    int field = 0;
    boost::pfr::for_each_field(record, [&field](const auto& value) {
        using Field = std::decay_t<decltype(value)>;
        if constexpr (IsOptional<Field>::value)
            EXPECT_FALSE(value) << "field " << field;
        else if constexpr (std::is_same_v<Field, orvane::json::Tree>)
            EXPECT_TRUE(value.isNull()) << "field " << field;
        else if constexpr (std::is_arithmetic_v<Field>)
            EXPECT_EQ(value, Field()) << "field " << field;
        else
            EXPECT_TRUE(value.empty()) << "field " << field;
        ++field;
    });
}

} // namespace

// The copy is changed at every level: a grandchild, a child, the owner, the location, a comment's
// text and a comment's replies tree. The original must keep both its snapshot and its reply count
// of 2.
TEST(Descriptions, CarouselCopyOwnsEveryNestedRecord)
{
    const auto tree = nlohmann::json::parse(R"({
        "__typename": "GraphSidecar", "shortcode": "car", "id": "1",
        "owner": {"id": "9", "username": "owner"},
        "location": {"id": "7", "name": "Oslo"},
        "edge_media_to_comment": {"count": 1, "edges": [{"node": {"id": "c1", "text": "nice",
            "owner": {"id": "5", "username": "fan"}, "edge_threaded_comments": {"count": 2}}}]},
        "edge_sidecar_to_children": {"edges": [
            {"node": {"shortcode": "m1", "id": "11", "edge_sidecar_to_children": {"edges": [
                {"node": {"shortcode": "m11", "id": "111"}}]}}},
            {"node": {"shortcode": "m2", "id": "12"}}]}})");
    InstagramElementDescription original;
    from_json(tree, original);
    ASSERT_EQ(original.children.size(), 2u);
    ASSERT_EQ(original.children[0].children.size(), 1u);
    ASSERT_TRUE(original.owner && original.comments);
    // The snapshot is taken after parsing and before any copy, so every later comparison is
    // against the parsed state.
    const std::string before = recordText(original);

    InstagramElementDescription copy = original;
    EXPECT_EQ(recordText(copy), before);
    copy.children[0].children[0].id = "changed";
    copy.children[1].shortcode = "changed";
    copy.owner->username = "changed";
    copy.location->name = "changed";
    (*copy.comments)[0].text = "changed";
    (*copy.comments)[0].replies = orvane::json::Tree(nlohmann::json{{"count", 3}});
    EXPECT_EQ(recordText(original), before);
    EXPECT_EQ(original.comments->front().replies.value()["count"], 2);

    // Copy assignment and move construction must also carry the whole nested content.
    InstagramElementDescription assigned;
    assigned = original;
    InstagramElementDescription moved = std::move(assigned);
    EXPECT_EQ(recordText(moved), before);
}

// Assigning a new tree to a copy leaves the source unchanged. A tree built from a null json
// reports isNull.
TEST(Descriptions, JsonTreeIsAValue)
{
    orvane::json::Tree tree(nlohmann::json{{"a", 1}});
    orvane::json::Tree copy = tree;
    copy = orvane::json::Tree(nlohmann::json::array());
    EXPECT_EQ(tree.value()["a"], 1);
    EXPECT_TRUE(orvane::json::Tree(nlohmann::json()).isNull());
    orvane::json::Tree moved = std::move(tree);
    EXPECT_EQ(moved.value()["a"], 1);
    EXPECT_TRUE(tree.value().is_null());   // NOLINT: a moved-from tree reads as null
}
