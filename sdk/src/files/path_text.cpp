#include "files/path_text.h"

#include "orvane/encoding.h"

namespace orvane::files {

boost::filesystem::path toPath(const std::wstring& text)
{
    return boost::filesystem::path(wstring_to_utf8(text));
}

std::wstring toWide(const boost::filesystem::path& path)
{
    return utf8_to_wstring(path.string());
}

void cropToComponent(std::string& name)
{
    if (name.size() <= maxComponentBytes)
        return;
    std::size_t end = maxComponentBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // sequence that would be cut.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
}

void replaceDotNames(std::string& name)
{
    if (name.empty())
        name = "_";
    else if (name == "." || name == "..")
        name.assign(name.size(), '_');
}

} // namespace orvane::files
