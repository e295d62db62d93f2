// orvane::archive: the safety check of entry names.
#include "entry_name.h"

#include <boost/format.hpp>

#include <cstdio>

namespace orvane::archive {
namespace {

// Bytes below 0x20 and the byte 0x7f count; bytes from 0x80 up pass, so the bytes of UTF-8
// characters are kept.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// The caller skips "." elements before this, so an empty element here comes from "a//b" or from a
// trailing "/" on a file entry.
bool safeElement(const std::string& element)
{
    if (element.empty() || element == ".." || element.size() > kMaxEntryElementBytes)
        return false;
    for (unsigned char c : element)
        if (isControl(c))
            return false;
    return true;
}

} // namespace

std::optional<PathElements> safeElements(const std::string& name, bool folder)
{
    std::string path = name;
    // Only one slash is dropped: the folder name "a/b//" becomes "a/b/", whose last element is
    // empty and is refused.
    if (folder && !path.empty() && path.back() == '/')
        path.pop_back();
    // The length is checked after the slash is dropped, so a 1024-byte folder name ending in "/"
    // passes.
    if (path.empty() || path.front() == '/' || path.size() > kMaxEntryNameBytes)
        return std::nullopt;
    PathElements elements;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = path.find('/', begin);
        std::string element = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (element != ".") {
            if (!safeElement(element))
                return std::nullopt;
            elements.push_back(std::move(element));
        }
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    // "." alone is the output folder itself: a folder entry for it is
    // harmless, a file there has no name.
    if (elements.empty() && !folder)
        return std::nullopt;
    return elements;
}

// A count above the number of elements is capped, and a count of 0 gives the empty string.
std::string joinElements(const PathElements& elements, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count && i < elements.size(); ++i) {
        if (i)
            joined += '/';
        joined += elements[i];
    }
    return joined;
}

std::string escapeControls(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        if (isControl(c)) {
            char hex[5];
            // Five bytes hold the backslash, the x, two hex digits and the terminator: byte 0x1b
            // becomes \x1b.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            escaped += hex;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string unsafeNameMessage(const std::string& name)
{
    return (boost::format("unsafe entry name '%1%'") % escapeControls(name)).str();
}

} // namespace orvane::archive
