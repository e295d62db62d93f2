#pragma once
// The stored result of face detection for one photo and its text form:
// "version;detected[;found[;x;y;zoom_type]]", e.g. 0;0 (not run yet),
// 0;1;0 (no face), 0;1;1;0.42;0.31;1 (a face at 42 % of the width and 31 %
// of the height). Numbers are written and read in the classic locale.

#include <string>

namespace orvane::image {

struct face_description {
    int version = 0;     // kept as read; written as 0
    int detected = 0;    // non-zero once detection has run
    int found = 0;       // non-zero when a face was found
    double x = -1;       // face centre, fraction of the upright photo's width
    double y = -1;       // face centre, fraction of its height
    int zoom_type = 0;   // ken_burns::zoom_type of the face effect, 0 or 1

    std::string serialize() const;
    // Replaces every field. A short or damaged text gives the defaults, or the
    // fields read before the damage; never throws.
    void deserialize(const std::string& text);
};

} // namespace orvane::image
