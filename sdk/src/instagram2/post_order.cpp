/*
 * Orders media descriptions so that newer sorts greater. The capture time decides when both
 * elements have a positive and differing takenAt; otherwise the numeric media id decides. Equality
 * looks only at the media id, so two entries of the same media compare equal whatever their times.
 */
#include "orvane/instagram2/post_order.h"

#include <string_view>

namespace orvane::instagram2 {

using orvane::instagram::InstagramElementDescription;

namespace {

// The part of the id before the first '_', e.g. "3050_17841" gives "3050"; an id with no '_' is
// used whole, because find returns npos and substr then keeps everything.
std::string_view mediaIdPrefix(const std::string& id)
{
    return std::string_view(id).substr(0, id.find('_'));
}

// Decimal ids without leading zeros: the longer is the greater.
bool prefixGreater(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() > b.size();
    // Equal lengths compare character by character, which for digits matches numeric order, e.g.
    // "120" > "119".
    return a.compare(b) > 0;
}

} // namespace

bool operator>(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    // A missing, zero or negative time on either side, or equal times, falls back to the id, e.g.
    // takenAt 0 against 1700 is decided by the ids.
    if (a.takenAt && b.takenAt && *a.takenAt > 0 && *b.takenAt > 0 && *a.takenAt != *b.takenAt)
        return *a.takenAt > *b.takenAt;
    return prefixGreater(mediaIdPrefix(a.id), mediaIdPrefix(b.id));
}

bool operator==(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    return mediaIdPrefix(a.id) == mediaIdPrefix(b.id);
}

bool operator>=(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    return a > b || a == b;
}

// Less means neither greater nor the same media id.
bool operator<(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    return !(a > b) && !(a == b);
}

bool operator!=(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    return !(a == b);
}

// Defined as not greater, so an equal media id also counts as less-or-equal.
bool operator<=(const InstagramElementDescription& a, const InstagramElementDescription& b)
{
    return !(a > b);
}

} // namespace orvane::instagram2
