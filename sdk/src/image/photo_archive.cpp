#include "image/photo_archive.h"

#include "orvane/serialize.h"

namespace orvane::image {

namespace {

// The text forms absorb every failure: "" on save, false on load.
template <template <class> class Wrapper, class T>
std::string saveText(const T& value, const char* root)
{
    try {
        return serialize<Wrapper>(value, root);
    } catch (...) {
        return {};
    }
}

template <template <class> class Wrapper, class T>
bool loadText(const std::string& text, T& value, const char* root)
{
    try {
        deserialize<Wrapper>(text, value, root);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::string serialize_impl(const image_transform& transform)
{
    return saveText<image_transform_serialize>(transform, "ImageTransform");
}

bool deserialize_impl(const std::string& text, image_transform& transform)
{
    return loadText<image_transform_serialize>(text, transform, "ImageTransform");
}

std::string serialize_impl(const photo_desc& desc)
{
    return saveText<photo_desc_serialize>(desc, "PhotoDesc");
}

bool deserialize_impl(const std::string& text, photo_desc& desc)
{
    return loadText<photo_desc_serialize>(text, desc, "PhotoDesc");
}

} // namespace orvane::image
