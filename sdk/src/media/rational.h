#pragma once
// Rational approximation without FFmpeg (the SDK core does not link it).

#include "orvane/media/types.h"

namespace orvane::media {

// The fraction nearest to `value` whose numerator and denominator do not
// exceed `max` in magnitude, by continued fractions: the same result as
// FFmpeg's av_d2q. NaN gives 0/0; beyond the int range, ±1/0.
orv_rational_t nearest_rational(double value, int max);

} // namespace orvane::media
