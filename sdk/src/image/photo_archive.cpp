#include "image/photo_archive.h"

#include "orvane/serialize.h"

namespace orvane::image {

namespace {
constexpr const char* transformRoot = "ImageTransform";
constexpr const char* photoRoot = "PhotoDesc";
} // namespace

std::string serialize_impl(const image_transform& transform)
{
    try {
        return serialize<image_transform_serialize>(transform, transformRoot);
    } catch (...) {
        return {};
    }
}

bool deserialize_impl(const std::string& text, image_transform& transform)
{
    try {
        deserialize<image_transform_serialize>(text, transform, transformRoot);
        return true;
    } catch (...) {
        return false;
    }
}

std::string serialize_impl(const photo_desc& desc)
{
    try {
        return serialize<photo_desc_serialize>(desc, photoRoot);
    } catch (...) {
        return {};
    }
}

bool deserialize_impl(const std::string& text, photo_desc& desc)
{
    try {
        deserialize<photo_desc_serialize>(text, desc, photoRoot);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvane::image
