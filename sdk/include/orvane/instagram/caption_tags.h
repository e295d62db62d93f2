#pragma once
// The hashtags and the mentioned user names of a caption, in the order in
// which they stand, repeats included.
//
// A tag runs from "#" up to the first blank, "#", "@", ".", "№" or other
// sign of the set below; letters and digits of any script, "_", "\" and
// emoji belong to it:
//
//     extractTags("#sun#sea #sky.")    // sun, sea, sky
//     extractTags("##word #")         // word
//
// A user name follows "@" and is ended by the same set, except that a "."
// between two name characters belongs to it:
//
//     extractUsers("hi @john.doe.")   // john.doe
//
// Ending characters: blank, form feed, line feed, carriage return, tab,
// vertical tab, # @ . ` ~ ! " № ; $ % : ^ & ? * ( ) - = + { } ' [ ] | / < > ,
// Invalid UTF-8 in the caption is skipped.

#include <string>
#include <vector>

namespace orvane::instagram {

std::vector<std::wstring> extractTags(const std::string& caption);
std::vector<std::wstring> extractUsers(const std::string& caption);

} // namespace orvane::instagram
