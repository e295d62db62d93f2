#pragma once
// The text of a zip entry's name. Flag bit 11 marks UTF-8; without it the
// format means code page 437, but zip on Linux writes UTF-8 without setting
// the bit, so a name that is valid UTF-8 is taken as such and only the rest
// is read as code page 437.
#include <string>

namespace orvane::archive {

constexpr unsigned kZipUtf8NameFlag = 0x800;

std::string zipEntryName(const std::string& raw, unsigned long flags);

} // namespace orvane::archive
