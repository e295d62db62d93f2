#pragma once
// The slide properties string: the one opaque text through which a slide's
// rotation, pan-and-zoom choice and face result survive a restart. Base64 of
// a "slide-properties" XML archive holding the ken-burns string (Base64 of a
// "ken-burns" archive) and the photo description string.

#include <string>

namespace orvane::media::slideshow2 {

struct ken_burns_desc {
    std::string landscape;   // effect id for landscape and square photos, e.g. "ls_diag_tl_out"
    std::string portrait;    // effect id for portrait photos, e.g. "pt_tb_out_1"
    std::string facedetect;  // face description text ("0;1;1;0.42;0.31;1"), "" when none
};

struct slide_properties_t {
    std::string ken_burns;         // serialize_impl of a ken_burns_desc
    std::string photo_properties;  // image::serialize_impl of the photo's photo_desc
};

// "" when writing fails.
std::string serialize_impl(const ken_burns_desc& desc);
std::string serialize_impl(const slide_properties_t& properties);
// False when the text is not a whole archive of that form; members read
// before the failure keep their new values. A ken-burns archive without its
// "facedetect" element still reads, leaving facedetect as it was.
bool deserialize_impl(const std::string& text, ken_burns_desc& desc);
bool deserialize_impl(const std::string& text, slide_properties_t& properties);

} // namespace orvane::media::slideshow2
