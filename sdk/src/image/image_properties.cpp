/*
 * Pulls the EXIF Orientation value out of one APPn payload for the JPEG reader. libexif parses the
 * bytes, and each IFD is searched in turn. The first Orientation entry that has at least two bytes
 * is read in the block's byte order and stored in properties.
 */
#include "image/image_properties.h"

#include "orvane/orv_log.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <memory>

namespace orvane::image::image_exif {

namespace {
// Drops the parsed data's reference on every return path, the early ones included.
struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
} // namespace

void parse_image_properties(const std::vector<unsigned char>& payload, image_properties& properties)
{
    if (payload.empty())
        return;
    std::unique_ptr<ExifData, ExifDataUnref> data(
        exif_data_new_from_data(payload.data(), static_cast<unsigned int>(payload.size())));
    if (!data)
        return;
    for (ExifContent* ifd : data->ifd) {
        ExifEntry* entry = ifd ? exif_content_get_entry(ifd, EXIF_TAG_ORIENTATION) : nullptr;
        if (!entry)
            continue;
        // A damaged entry may carry fewer bytes than its SHORT value.
        if (!entry->data || entry->size < 2)
            return;
        // The byte order comes from the block itself, so big- and little-endian blocks give the
        // same value.
        const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
        orv_log_record(orv_log_info, "[image_exif::parse_image_properties] EXIF_TAG_ORIENTATION found : ", value);
        properties.exif_orientation = value;
        return;
    }
}

} // namespace orvane::image::image_exif
