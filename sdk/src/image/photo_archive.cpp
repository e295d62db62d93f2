/*
 * Out-of-line serialize and deserialize for image_transform and photo_desc. Each hands its wrapper
 * type and root element name to the shared helpers, and photo_desc's wrapper calls the
 * image_transform pair to nest the transform as text.
 */
#include "image/photo_archive.h"

#include "orvane/serialize.h"

namespace orvane::image {

std::string serialize_impl(const image_transform& transform)
{
    return serialize_or_empty<image_transform_serialize>(transform, "ImageTransform");
}

bool deserialize_impl(const std::string& text, image_transform& transform)
{
    return try_deserialize<image_transform_serialize>(text, transform, "ImageTransform");
}

std::string serialize_impl(const photo_desc& desc)
{
    return serialize_or_empty<photo_desc_serialize>(desc, "PhotoDesc");
}

bool deserialize_impl(const std::string& text, photo_desc& desc)
{
    return try_deserialize<photo_desc_serialize>(text, desc, "PhotoDesc");
}

} // namespace orvane::image
