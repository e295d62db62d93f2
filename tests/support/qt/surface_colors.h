#pragma once
// The colour a VideoSurface shows in the middle of its picture, by name, for
// tests whose pictures are solid red, green or blue.

#include "Multimedia/Qml/VideoSurface.h"

#include <string>

namespace framory::test {

// "red", "green", "blue" or "other"; "" without a picture (black).
inline std::string shownColor(const Multimedia::Qml::VideoSurface& surface)
{
    const auto& picture = surface.videoData();
    if (!picture)
        return "";
    const uint8_t* p =
        picture->get_data() + picture->get_height() / 2 * picture->get_line_size(0) + picture->get_width() / 2 * 3;
    const auto strong = [](uint8_t v) { return v > 200; };
    const auto weak = [](uint8_t v) { return v < 60; };
    if (strong(p[0]) && weak(p[1]) && weak(p[2]))
        return "red";
    if (weak(p[0]) && strong(p[1]) && weak(p[2]))
        return "green";
    if (weak(p[0]) && weak(p[1]) && strong(p[2]))
        return "blue";
    return "other";
}

} // namespace framory::test
