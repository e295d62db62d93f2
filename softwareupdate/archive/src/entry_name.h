#pragma once
// Entry names of update archives, checked before anything touches the disk:
// a name is a relative path that stays inside the output folder.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvane::archive {

// Longest entry name and longest element of one, in bytes (a file system's
// own limits: NAME_MAX 255, and a path well below PATH_MAX).
constexpr std::size_t kMaxEntryNameBytes = 1023;
constexpr std::size_t kMaxEntryElementBytes = 255;

using PathElements = std::vector<std::string>;

// The elements of an entry name ("a/b/c.txt" gives a, b, c.txt; "." elements
// left out; a folder entry may end with one "/"). Nothing when the name is
// unsafe: empty, absolute, longer than kMaxEntryNameBytes, or with an
// element that is "..", empty, holds a control character or is longer than
// kMaxEntryElementBytes.
std::optional<PathElements> safeElements(const std::string& name, bool folder);

// The first `count` elements joined by "/".
std::string joinElements(const PathElements& elements, std::size_t count);

// The text with every control byte written as \xNN, fit for one log line.
std::string escapeControls(const std::string& text);

// "unsafe entry name '<name>'", control bytes escaped.
std::string unsafeNameMessage(const std::string& name);

} // namespace orvane::archive
