/*
 * Checks the comparison operators that post_order defines for posts. When both posts carry a
 * positive takenAt, the later one ranks higher. Otherwise the part of the id before the underscore
 * decides: a longer digit run ranks higher, and bytes compare as unsigned. Equality looks only at
 * that prefix, so two posts can be equal and still ordered by time. A second test builds records
 * for which < is not transitive, then stable-sorts thousands of them to show every record survives
 * once.
 */
#include "orvane/instagram2/post_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using orvane::instagram::InstagramElementDescription;

// Builds a post from an id and an optional time. Every other field keeps its default.
InstagramElementDescription post(const std::string& id, boost::optional<std::int64_t> takenAt = boost::none)
{
    InstagramElementDescription p;
    p.id = id;
    p.takenAt = takenAt;
    return p;
}

// Expected results of a > b, a == b and a < b. The other three operators are checked against
// values derived from these.
struct Case {
    const char* what;
    InstagramElementDescription a, b;
    bool greater, equal, less;
};

TEST(PostOrder, ComparesByTimeThenByIdPrefix)
{
    const Case cases[] = {
        {"later time wins over smaller id", post("5_1", 200), post("9_1", 100), true, false, false},
        {"equal times: ids decide", post("5_1", 100), post("9_1", 100), false, false, true},
        {"one time missing: ids decide", post("9_1"), post("5_1", 100), true, false, false},
        {"time 0: ids decide", post("5_1", 0), post("9_1", 100), false, false, true},
        {"negative time: ids decide", post("9_1", 300), post("5_1", -4), true, false, false},
        {"more digits is greater", post("123_4"), post("99_4"), true, false, false},
        {"only the prefix counts", post("123_4"), post("123_7"), false, true, false},
        {"same prefix, different times", post("7_1", 200), post("7_2", 100), true, true, false},
        {"id without underscore", post("42"), post("42_9"), false, true, false},
        {"leading underscore: empty prefix", post("_5"), post("1_5"), false, false, true},
        {"bytes compare unsigned", post("\xc3" "1"), post("a1"), true, false, false},
    };
    using namespace orvane::instagram2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a >= c.b, c.greater || c.equal);
        // <= is expected to be the exact negation of >.
        EXPECT_EQ(c.a <= c.b, !c.greater);
    }
}

TEST(PostOrder, NonTransitiveRecordsSortInRange)
{
    using namespace orvane::instagram2;
    // a < b and b < c are decided by id prefix, because b has no time. a and c both have times,
    // and a is the later, so a < c fails and < is not transitive.
    const auto a = post("1_0", 10), b = post("5_0"), c = post("9_0", 5);
    ASSERT_TRUE(a < b);
    ASSERT_TRUE(b < c);
    ASSERT_FALSE(a < c);

    // Many copies of that triple among random records: the sort must stay
    // within the vector (the sanitizers watch) and keep every record.
    std::mt19937 random(20261215);
    std::vector<InstagramElementDescription> posts;
    for (int i = 0; i < 10000; ++i) {
        switch (random() % 4) {
        case 0: posts.push_back(a); break;
        case 1: posts.push_back(b); break;
        case 2: posts.push_back(c); break;
        default:
            posts.push_back(random() % 2 ? post(std::to_string(random()) + "_1")
                                         : post(std::to_string(random()), static_cast<std::int64_t>(random() % 50)));
        }
        // The index goes into the caption so that counting after the sort shows whether any record
        // was lost or repeated.
        posts.back().caption = std::to_string(i);
    }
    std::stable_sort(posts.begin(), posts.end(),
                     [](const InstagramElementDescription& x, const InstagramElementDescription& y) { return x < y; });
    std::vector<int> seen(posts.size());
    for (const auto& p : posts)
        ++seen.at(std::stoul(p.caption));
    // Each index must appear exactly once. at() throws if a caption held a number outside the
    // vector.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

} // namespace
