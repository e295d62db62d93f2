// The slideshow's stored texts, which come back from storyboard files: the
// slide properties string with its nested ken-burns and photo description
// layers, and the face description text.
#include "orvane/image/face_description.h"
#include "orvane/image/photo_desc.h"
#include "orvane/slideshow2/slide_properties.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ss = orvane::media::slideshow2;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ss::slide_properties_t properties;
    if (ss::deserialize_impl(text, properties)) {
        ss::ken_burns_desc choice;
        if (ss::deserialize_impl(properties.ken_burns, choice)) {
            orvane::image::face_description face;
            face.deserialize(choice.facedetect);
            face.serialize();
        }
        orvane::image::photo_desc photo;
        orvane::image::deserialize_impl(properties.photo_properties, photo);
    }
    ss::ken_burns_desc direct;
    ss::deserialize_impl(text, direct);

    orvane::image::face_description face;
    face.deserialize(text);
    face.serialize();
    return 0;
}
