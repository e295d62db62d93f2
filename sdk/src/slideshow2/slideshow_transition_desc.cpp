// slideshow_transition_desc: the transition state table.
#include "slideshow2/slideshow_transition_desc.h"

#include <algorithm>
#include <climits>

namespace orvane::media::slideshow2 {

bool slideshow_transition_desc::calc_index_and_time(double t, int& i, double& x) const
{
    const double slides = t / slide_length;
    // Also false for NaN; the conversion below is defined only in this range.
    if (!(slides > INT_MIN - 1.0 && slides < INT_MAX + 1.0))
        return false;
    i = static_cast<int>(slides);
    x = t - i * slide_length;
    return true;
}

double slideshow_transition_desc::transparency_right(double z, double c) const
{
    const double e = -0.1 * c;
    const double f = 1 / (c - e);
    const double g = 1 - c * f;
    if (z < e)
        return 0;
    if (z >= c)
        return 1;
    return f * z + g;
}

double slideshow_transition_desc::transparency_left(double x, double c, int i, int n) const
{
    if (i + 1 == n)
        return (slide_length - x) / c;
    return transparency_right(slide_length - x, c);
}

transition_state slideshow_transition_desc::calc(double t, int n) const
{
    const double s = slide_length;
    // Half the transition, at most half a slide. Without a transition (T 0,
    // negative or not a number) slides cut: the previous slide is not kept
    // at full opacity on top of the next at the boundary instant.
    double c = std::min(transition_length, s) * 0.5;
    if (!(c > 0))
        c = 0;
    transition_state state;
    int i = 0;
    double x = 0;
    if (!calc_index_and_time(t, i, x))
        return state;
    if (x <= c) {
        state.right_index = i;
        state.right_time = x;
        state.right_alpha = 1;
        if (i > 0 && c > 0) {
            state.left_index = i - 1;
            state.left_time = s + x;
            state.right_alpha = transparency_right(x, c);
            state.left_alpha = transparency_right(-x, c);
        }
    } else if (x < s - c) {
        state.right_index = i;
        state.right_time = x;
        state.right_alpha = 1;
    } else if (x >= s - c) {
        state.left_index = i;
        state.left_time = x;
        state.right_index = i + 1;
        state.right_time = x - s;
        state.right_alpha = c > 0 ? transparency_right(x - s, c) : 0;
        state.left_alpha = c > 0 ? transparency_left(x, c, i, n) : 1;
    }
    return state;
}

} // namespace orvane::media::slideshow2
