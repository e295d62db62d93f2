/*
 * Finds the fraction nearest a double with bounded terms: the double is scaled to an integer ratio
 * over a power of two, then reduced and walked through its continued fraction.
 */
#include "media/rational.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace orvane::media {

namespace {

// num/den reduced, then its best approximation with both terms at most max
// (the last convergent, or the semiconvergent beyond it when that is nearer).
orv_rational_t reduce(int64_t num, int64_t den, int64_t max)
{
    // a0 and a1 are the two latest convergents, seeded as 0/1 and 1/0.
    int64_t a0n = 0, a0d = 1, a1n = 1, a1d = 0;
    const bool negative = (num < 0) != (den < 0);
    num = std::llabs(num);
    den = std::llabs(den);
    const int64_t gcd = std::gcd(num, den);
    if (gcd) {
        num /= gcd;
        den /= gcd;
    }
    // Already within the bound: the reduced fraction is the answer and the loop is skipped.
    if (num <= max && den <= max) {
        a1n = num;
        a1d = den;
        den = 0;
    }
    while (den) {
        uint64_t x = static_cast<uint64_t>(num / den);
        const int64_t nextDen = num - den * static_cast<int64_t>(x);
        const int64_t a2n = static_cast<int64_t>(x) * a1n + a0n;
        const int64_t a2d = static_cast<int64_t>(x) * a1d + a0d;
        // The next convergent would break the bound: take the largest x that keeps the
        // semiconvergent x*a1+a0 within max, and use it in place of a1 only when the test shows it
        // is nearer.
        if (a2n > max || a2d > max) {
            if (a1n)
                x = static_cast<uint64_t>((max - a0n) / a1n);
            if (a1d)
                x = std::min<uint64_t>(x, static_cast<uint64_t>((max - a0d) / a1d));
            if (den * (2 * static_cast<int64_t>(x) * a1d + a0d) > num * a1d) {
                a1n = static_cast<int64_t>(x) * a1n + a0n;
                a1d = static_cast<int64_t>(x) * a1d + a0d;
            }
            break;
        }
        a0n = a1n;
        a0d = a1d;
        a1n = a2n;
        a1d = a2d;
        num = den;
        den = nextDen;
    }
    // The sign taken off at the start goes back on the numerator.
    return {static_cast<int>(negative ? -a1n : a1n), static_cast<int>(a1d)};
}

} // namespace

orv_rational_t nearest_rational(double value, int max)
{
    if (std::isnan(value))
        return {0, 0};
    // Beyond the int range, with a little slack, the result is a signed infinity, n/0.
    if (std::fabs(value) > INT_MAX + 3LL)
        return {value < 0 ? -1 : 1, 0};
    int exponent = 0;
    std::frexp(value, &exponent);
    exponent = std::max(exponent - 1, 0);
    // den is 2 to the power of 62 less the value's binary exponent, so num stays below 2^63: for
    // 1000 frexp gives 10, den is 2^53 and num 1000 times 2^53; for 0.75 den is 2^62 and the pair
    // reduces to 3/4.
    const int64_t den = int64_t(1) << (62 - exponent);
    const auto num = static_cast<int64_t>(std::floor(value * static_cast<double>(den) + 0.5));
    orv_rational_t result = reduce(num, den, max);
    // When the bound turns a non-zero value into 0 or an infinity, it is redone with INT_MAX as
    // the bound.
    if ((!result.num || !result.den) && value != 0 && max > 0 && max < INT_MAX)
        result = reduce(num, den, INT_MAX);
    return result;
}

} // namespace orvane::media
