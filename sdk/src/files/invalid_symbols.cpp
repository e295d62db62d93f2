#include "orvane/filesystem.h"

#include "ORVRegexImpl.h"
#include "files/path_text.h"
#include "orvane/encoding.h"

#include <boost/algorithm/string/trim.hpp>

namespace orvane::utils {

std::wstring Filesystem::filterInvalidSymbols(std::wstring name, bool)
{
    // Removed first, so "a:*b" becomes "a b". A name of only ":" and "?" comes
    // back unchanged (an empty replacement keeps the input).
    name = ReplaceRegex(name, L"[:?]", L"");
    // Control characters join the runs: none may reach a file name.
    name = ReplaceRegex(name, LR"([*/|"<>\\\x{0}-\x{1F}\x{7F}-\x{9F}]+)", L" ");
    boost::algorithm::trim(name);

    std::string text = wstring_to_utf8(name);
    files::cropToComponent(text);
    boost::algorithm::trim_right(text);
    files::replaceDotNames(text);
    return utf8_to_wstring(text);
}

std::string Filesystem::filterInvalidSymbols(std::string name, bool unused)
{
    return wstring_to_utf8(filterInvalidSymbols(utf8_to_wstring(name), unused));
}

} // namespace orvane::utils
