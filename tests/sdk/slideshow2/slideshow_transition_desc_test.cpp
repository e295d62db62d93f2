// The transition state table: which slides a time shows and how opaque.
#include "slideshow2/slideshow_transition_desc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using orvane::media::slideshow2::slideshow_transition_desc;
using orvane::media::slideshow2::transition_state;

struct state_case {
    double s, t_len;   // slide and transition length
    int n;
    double t;
    transition_state want;
};

// S = 4000, T = 1000 (c = 500): r(z) = z/550 + 1/11 between −50 and 500.
const state_case cases[] = {
    // The first slide has no fade-in.
    {4000, 1000, 3, 0, {-1, 0, 0, 1, 0, 0}},
    {4000, 1000, 3, 1000, {-1, 0, 0, 1, 0, 1000}},
    // Slide 0 ramps down to r(200), slide 1 not yet visible.
    {4000, 1000, 3, 3800, {0, 1, 200 / 550.0 + 1 / 11.0, 0, 3800, -200}},
    // Both at 1/11 on the boundary.
    {4000, 1000, 3, 4000, {0, 1, 1 / 11.0, 1 / 11.0, 4000, 0}},
    {4000, 1000, 3, 4100, {0, 1, 0, 100 / 550.0 + 1 / 11.0, 4100, 100}},
    // The last slide fades linearly to black; index 3 is past the end.
    {4000, 1000, 3, 11750, {2, 3, 0.5, 0, 3750, -250}},
    // T larger than S: c = S/2, every instant is inside a transition.
    {4000, 10000, 3, 3000, {0, 1, 1000 / 2200.0 + 1 / 11.0, 0, 3000, -1000}},
    {4000, 10000, 3, 5000, {0, 1, 0, 1000 / 2200.0 + 1 / 11.0, 5000, 1000}},
    // No transition: a cut, not both slides at full opacity at once.
    {4000, 0, 3, 4000, {-1, 1, 0, 1, 0, 0}},
    {4000, 0, 3, 3999, {-1, 0, 0, 1, 0, 3999}},
    // No slides: S = 0 / 0.
    {std::nan(""), 1000, 0, 40, {-1, -1, 0, 0, 0, 0}},
    {4000, 1000, 3, std::numeric_limits<double>::quiet_NaN(), {-1, -1, 0, 0, 0, 0}},
};

class TransitionState : public testing::TestWithParam<state_case> {};

TEST_P(TransitionState, FollowsTheTable)
{
    const state_case& c = GetParam();
    slideshow_transition_desc desc;
    desc.slide_length = c.s;
    desc.transition_length = c.t_len;
    const transition_state got = desc.calc(c.t, c.n);
    EXPECT_EQ(got.left_index, c.want.left_index);
    EXPECT_EQ(got.right_index, c.want.right_index);
    EXPECT_NEAR(got.left_alpha, c.want.left_alpha, 1e-12);
    EXPECT_NEAR(got.right_alpha, c.want.right_alpha, 1e-12);
    if (got.left_index >= 0) {
        EXPECT_DOUBLE_EQ(got.left_time, c.want.left_time);
    }
    if (got.right_index >= 0) {
        EXPECT_DOUBLE_EQ(got.right_time, c.want.right_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Timeline, TransitionState, testing::ValuesIn(cases));

TEST(TransitionState, NamedValuesOfTheRamp)
{
    slideshow_transition_desc desc;
    desc.slide_length = 4000;
    desc.transition_length = 1000;
    EXPECT_NEAR(desc.calc(3800, 3).left_alpha, 0.4545, 5e-5);
    EXPECT_NEAR(desc.calc(4100, 3).right_alpha, 0.2727, 5e-5);
    // The outgoing slide is gone by 0.1·c after the boundary; the incoming one
    // full c after it.
    EXPECT_EQ(desc.calc(4060, 3).left_alpha, 0);
    EXPECT_EQ(desc.calc(4500, 3).right_alpha, 1);
}

} // namespace
