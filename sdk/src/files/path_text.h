#pragma once
// Path text on Linux: paths are bytes, held as UTF-8. Wide text is converted
// with the SDK's own UTF-8 conversions, whatever the process locale.

#include <boost/filesystem/path.hpp>

#include <string>

namespace orvane::files {

boost::filesystem::path toPath(const std::wstring& text);
std::wstring toWide(const boost::filesystem::path& path);

// The longest name of one folder entry, in bytes (NAME_MAX).
constexpr std::size_t maxComponentBytes = 255;

// Cuts UTF-8 text to maxComponentBytes, never inside a multi-byte sequence.
void cropToComponent(std::string& name);
// A name that would not stay one entry inside its folder ("", ".", "..")
// becomes "_", "_", "__".
void replaceDotNames(std::string& name);

} // namespace orvane::files
