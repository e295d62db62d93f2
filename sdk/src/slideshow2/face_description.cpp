/*
 * Writes a face_description as semicolon-separated fields in the classic locale, adding found
 * after detected and x;y;zoom_type after found only when the field before them is non-zero. It
 * also reads such text back. Fields that read correctly before a malformed one keep their values.
 */
#include "orvane/image/face_description.h"

#include <boost/algorithm/string/split.hpp>

#include <locale>
#include <sstream>
#include <vector>

namespace orvane::image {

namespace {

// The whole field as a number in the classic locale; false for "" or junk.
template <typename T>
bool read_number(const std::string& field, T& value)
{
    std::istringstream in(field);
    in.imbue(std::locale::classic());
    T read{};
    in >> std::noskipws >> read;
    // Empty text, a leading space (noskipws) or trailing junk such as "1x" all fail.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    value = read;
    return true;
}

} // namespace

std::string face_description::serialize() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << version << ';' << detected;
    if (detected) {
        out << ';' << found;
        if (found)
            out << ';' << x << ';' << y << ';' << zoom_type;
    }
    return out.str();
}

void face_description::deserialize(const std::string& text)
{
    *this = face_description();
    std::vector<std::string> fields;
    boost::split(fields, text, [](char c) { return c == ';'; });
    if (fields.size() < 2)
        return;
    if (!read_number(fields[0], version) || !read_number(fields[1], detected))
        return;
    // "2;1" claims detection but gives no found field, so detected is cleared.
    if (fields.size() == 2) {
        detected = 0;
        return;
    }
    if (!read_number(fields[2], found) || found == 0)
        return;
    // Found without coordinates, as in "2;1;1;0.5", clears both flags.
    if (fields.size() < 5) {
        detected = 0;
        found = 0;
        return;
    }
    if (!read_number(fields[3], x) || !read_number(fields[4], y))
        return;
    int zoom = 0;
    // Optional field. Any non-zero value becomes 1; a missing or unreadable one leaves the
    // default.
    if (fields.size() >= 6 && read_number(fields[5], zoom))
        zoom_type = zoom != 0 ? 1 : 0;
}

} // namespace orvane::image
