#pragma once
// slideshow_transition_desc, transition_state: which one or two slides a
// time on the timeline shows, with what opacity and how far into each.
//
// Slides follow each other every S ms. Around each boundary, over c =
// min(T, S)/2 on either side, the outgoing slide ramps down and the incoming
// one up; the compositor adds the two pictures, so the frame dips to about
// 2/11 of full brightness at the boundary. The first slide starts at full
// opacity; the last fades straight to black over its last c.

namespace orvane::media::slideshow2 {

struct transition_state {
    int left_index = -1;    // -1: no slide in that place
    int right_index = -1;
    double left_alpha = 0;  // 0 … 1
    double right_alpha = 0;
    // Time into that slide; negative or beyond the slide's length while it
    // fades in early or out late.
    double left_time = 0;
    double right_time = 0;
};

class slideshow_transition_desc {
public:
    double slide_length = 4.0;        // S, ms
    double transition_length = 1.0;   // T, ms

    // The state at time t (ms) of a timeline of n slides.
    transition_state calc(double t, int n) const;

private:
    // Slide i whose own span holds t, and the time x into it; false when S
    // or t is not a number (or t / S is beyond the int range).
    bool calc_index_and_time(double t, int& i, double& x) const;
    // The incoming slide's ramp r(z): 0 up to z = −0.1·c, 1/11 at 0, 1 from c.
    double transparency_right(double z, double c) const;
    // The outgoing slide's opacity at time x into slide i: r(S − x), or the
    // straight fade (S − x) / c of the last slide.
    double transparency_left(double x, double c, int i, int n) const;
};

} // namespace orvane::media::slideshow2
