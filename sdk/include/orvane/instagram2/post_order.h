#pragma once
// The library's order of posts: by taken-at time when both posts carry a
// positive one and the times differ, otherwise by the numeric media id before
// the first "_" (longer is greater, then byte by byte). Only operator> and
// operator== decide; the others are built from them.
//
// The relation is not a strict weak order when some posts lack a time: sort
// with std::stable_sort, which stays in range whatever the comparison says.

#include "orvane/instagram/descriptions.h"

namespace orvane::instagram2 {

bool operator>(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);
bool operator==(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);
bool operator>=(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);
bool operator<(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);
bool operator!=(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);
bool operator<=(const orvane::instagram::InstagramElementDescription& a, const orvane::instagram::InstagramElementDescription& b);

} // namespace orvane::instagram2
