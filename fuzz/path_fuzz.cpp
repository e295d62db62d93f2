// File and folder names made from outside text (titles, captions): each
// result is one safe path component.
#include "orvane/encoding.h"
#include "orvane/filesystem.h"
#include "orvane/path_utils.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// `wholeUtf8`: the text the name was made from was whole UTF-8.
void requireOneComponent(const std::string& name, bool wholeUtf8)
{
    bool safe = !name.empty() && name != "." && name != ".." && name.size() <= 255
        && name.find('/') == std::string::npos;
    for (unsigned char c : name)
        safe = safe && c >= 0x20 && c != 0x7F;
    // No sequence cut by the length limit.
    if (wholeUtf8)
        safe = safe && orvane::wstring_to_utf8(orvane::utf8_to_wstring(name)) == name;
    if (!safe)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using orvane::utils::Filesystem;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = orvane::wstring_to_utf8(orvane::utf8_to_wstring(text)) == text;
    requireOneComponent(Filesystem::filterInvalidSymbols(text), utf8);
    requireOneComponent(Filesystem::fixDirBaseName(boost::filesystem::path(text)), utf8);
    requireOneComponent(orvane::legalPathForTitle(text), utf8);
    Filesystem::cropBaseName(orvane::utf8_to_wstring(text), static_cast<int>(size % 16));
    return 0;
}
