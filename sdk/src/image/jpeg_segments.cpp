/*
 * Splits a JPEG byte stream into a growable array of marker segments. At most one EXIF APP1 is
 * parsed into a libexif block; every other payload, and the entropy-coded data after SOS, is
 * copied into malloc'ed buffers owned by the list. Saving walks the array twice: measureSegments
 * serialises the EXIF blocks and adds up the output size, then writeSegments emits the same bytes
 * into a buffer of exactly that size. The list, its EXIF blocks and its log reference live until
 * the last jpeg_data_unref. jpeg_data_log sets where allocation failures and later EXIF parsing
 * report.
 */
#include "image/jpeg_segments.h"

#include "orvane/atomic_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reference count and log, kept out of the public struct; jpeg_data_new sets the count to 1 and
// jpeg_data_free drops the log's reference.
struct JPEGDataPrivate {
    unsigned int ref_count;
    // Null until jpeg_data_log sets it, and handed to every EXIF block parsed afterwards.
    ExifLog* log;
};

namespace {

// Start of an EXIF APP1 payload: the letters Exif and two zero bytes; an APP1 without them is kept
// raw.
const unsigned char exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// A marker may be preceded by fill bytes 0xFF; up to six are accepted.
const unsigned int maxMarkerPrefix = 7;

// The size is checked first, so memcmp never reads past a payload shorter than six bytes.
bool isExifPayload(const unsigned char* payload, unsigned int size)
{
    return size >= sizeof exifHeader && std::memcmp(payload, exifHeader, sizeof exifHeader) == 0;
}

// Load uses this so that appending a second stream to the list never parses a second EXIF APP1.
bool holdsExifBlock(const JPEGData* data)
{
    for (unsigned int i = 0; i < data->segment_count; ++i)
        if (data->segments[i].exif_block)
            return true;
    return false;
}

// Callers pass a nonzero size, because a null result is taken as running out of memory and is
// logged to the list's log.
unsigned char* copyBytes(const JPEGData* data, const unsigned char* bytes, unsigned int size)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, bytes, size);
    else
        EXIF_LOG_NO_MEMORY(data->priv->log, "jpeg-data", size);
    return copy;
}

// The block gets the list's log before loading, so messages from parsing the payload go there; the
// returned block carries the one reference the segment owns.
ExifData* parseExif(const JPEGData* data, const unsigned char* bytes, unsigned int size)
{
    ExifData* exif = exif_data_new();
    if (!exif) {
        EXIF_LOG_NO_MEMORY(data->priv->log, "jpeg-data", sizeof(ExifData));
        return nullptr;
    }
    exif_data_log(exif, data->priv->log);
    exif_data_load_data(exif, bytes, size);
    return exif;
}

// The entropy-coded data after an SOS payload: the rest of the file less a
// final EOI; a file cut short keeps all of its rest.
unsigned int imageDataSize(const unsigned char* bytes, unsigned int size, unsigned int offset)
{
    // Precondition: offset is at most size. Example: size 1000, offset 600 and last bytes FF D9
    // give 398, leaving the EOI for the next loop round; without the EOI, all 400 bytes are image
    // data.
    const unsigned int rest = size - offset;
    const bool endsWithEoi = rest >= 2 && bytes[size - 2] == 0xFF && bytes[size - 1] == JPEG_SEGMENT_EOI;
    return endsWithEoi ? rest - 2 : rest;
}

// free on a null payload does nothing, so SOI, EOI and EXIF segments need no special case.
void freeSegment(JPEGDataSegment& segment)
{
    if (segment.exif_block)
        exif_data_unref(segment.exif_block);
    std::free(segment.payload);
}

// Runs only when the count drops to zero; the segment array, image data, log reference and private
// part all go with the list.
void jpeg_data_free(JPEGData* data)
{
    for (unsigned int i = 0; i < data->segment_count; ++i)
        freeSegment(data->segments[i]);
    std::free(data->segments);
    std::free(data->image_data);
    if (data->priv->log)
        exif_log_unref(data->priv->log);
    std::free(data->priv);
    std::free(data);
}

// Writes a 16-bit big-endian value and advances out by two; e.g. 16 becomes 0x00 0x10.
void putLength(unsigned char*& out, unsigned int length)
{
    *out++ = static_cast<unsigned char>(length >> 8);
    *out++ = static_cast<unsigned char>(length & 0xFF);
}

// Zeroed by calloc.
struct SerializedExif {
    // Filled by exif_data_save_data; jpeg_data_save_data frees every entry, including those filled
    // before a failure.
    unsigned char* bytes;
    unsigned int size;
};

// The bytes every segment takes in the file; EXIF blocks are serialised on
// the way into `exif` (one entry per segment). False when a block does not fit
// into a segment, whose length field counts at most 0xFFFF bytes.
bool measureSegments(const JPEGData* data, SerializedExif* exif, unsigned long long& total)
{
    // A 64-bit sum cannot wrap before the final 32-bit check.
    total = 0;
    for (unsigned int i = 0; i < data->segment_count; ++i) {
        const JPEGDataSegment& segment = data->segments[i];
        if (segment.exif_block) {
            // Serialised once here and reused by writeSegments, so both passes see the same bytes.
            exif_data_save_data(segment.exif_block, &exif[i].bytes, &exif[i].size);
            // libexif gives nothing when it cannot serialise the block: the
            // tags must not silently go missing from the file.
            if (!exif[i].bytes || !exif[i].size || exif[i].size + 2ull > 0xFFFF)
                return false;
            // Marker and length field take four bytes, so a 1000-byte block occupies 1004.
            total += 4ull + exif[i].size;
            continue;
        }
        // The 0xFF and the marker byte, which are all that SOI and EOI write.
        total += 2;
        if (segment.marker == JPEG_SEGMENT_SOI || segment.marker == JPEG_SEGMENT_EOI)
            continue;
        // Length field plus payload; e.g. a 65-byte payload adds 67 here, 69 with the marker.
        total += 2ull + segment.payload_size;
        // Load took the image data from right after the SOS payload, so it is written back there.
        if (segment.marker == JPEG_SEGMENT_SOS)
            total += data->image_data_size;
    }
    // The total must fit the unsigned int size handed back to the caller.
    return total <= 0xFFFFFFFFull;
}

// Precondition: out holds the total from measureSegments. The branches mirror those in
// measureSegments, so exactly that many bytes are written.
void writeSegments(const JPEGData* data, const SerializedExif* exif, unsigned char* out)
{
    for (unsigned int i = 0; i < data->segment_count; ++i) {
        const JPEGDataSegment& segment = data->segments[i];
        *out++ = 0xFF;
        *out++ = static_cast<unsigned char>(segment.marker);
        if (segment.marker == JPEG_SEGMENT_SOI || segment.marker == JPEG_SEGMENT_EOI)
            continue;
        // An EXIF segment writes its serialised block in place of any raw payload.
        const unsigned char* payload = segment.exif_block ? exif[i].bytes : segment.payload;
        const unsigned int size = segment.exif_block ? exif[i].size : segment.payload_size;
        putLength(out, size + 2);
        // An empty payload's pointer may be null, so memcpy is skipped for it.
        if (size)
            std::memcpy(out, payload, size);
        out += size;
        if (segment.marker == JPEG_SEGMENT_SOS && data->image_data_size) {
            std::memcpy(out, data->image_data, data->image_data_size);
            out += data->image_data_size;
        }
    }
}

} // namespace

extern "C" {

// Both parts come from calloc, so the list starts with no segments, no image data and no log; if
// the second allocation fails, the first is released.
JPEGData* jpeg_data_new(void)
{
    auto* data = static_cast<JPEGData*>(std::calloc(1, sizeof(JPEGData)));
    if (!data)
        return nullptr;
    data->priv = static_cast<JPEGDataPrivate*>(std::calloc(1, sizeof(JPEGDataPrivate)));
    if (!data->priv) {
        std::free(data);
        return nullptr;
    }
    data->priv->ref_count = 1;
    return data;
}

// The load result is dropped: a stream that stops early still yields the segments read before it,
// and null comes back only when allocation fails.
JPEGData* jpeg_data_new_from_data(const unsigned char* bytes, unsigned int size)
{
    JPEGData* data = jpeg_data_new();
    jpeg_data_load_data(data, bytes, size);
    return data;
}

JPEGData* jpeg_data_new_from_file(const char* path)
{
    JPEGData* data = jpeg_data_new();
    jpeg_data_load_file(data, path);
    return data;
}

// Each call must be balanced by a jpeg_data_unref.
void jpeg_data_ref(JPEGData* data)
{
    if (data)
        ++data->priv->ref_count;
}

// The last reference frees the whole list, so pointers into segments or image data become invalid
// with it.
void jpeg_data_unref(JPEGData* data)
{
    if (data && --data->priv->ref_count == 0)
        jpeg_data_free(data);
}

// Grows the array by one with realloc; on failure the array and count stay as they were. The next
// append may move the array, which invalidates this pointer and any earlier one into it.
JPEGDataSegment* jpeg_data_append_section(JPEGData* data)
{
    if (!data)
        return nullptr;
    auto* grown = static_cast<JPEGDataSegment*>(
        std::realloc(data->segments, sizeof(JPEGDataSegment) * (data->segment_count + 1)));
    if (!grown)
        return nullptr;
    data->segments = grown;
    JPEGDataSegment* segment = &grown[data->segment_count++];
    std::memset(segment, 0, sizeof *segment);
    return segment;
}

// Segments are appended after any already in the list.
int jpeg_data_load_data(JPEGData* data, const unsigned char* bytes, unsigned int size)
{
    if (!data || !bytes || !size)
        return 0;
    // A block already in the list, from an earlier load or from jpeg_data_set_exif_data, stops any
    // EXIF APP1 in this stream from being parsed.
    bool exifSeen = holdsExifBlock(data);
    unsigned int o = 0;
    while (o < size) {
        // Fill bytes are looked for only among the bytes left, at most maxMarkerPrefix of them.
        const unsigned int look = size - o < maxMarkerPrefix ? size - o : maxMarkerPrefix;
        unsigned int fill = 0;
        while (fill < look && bytes[o + fill] == 0xFF)
            ++fill;
        // Either there is no 0xFF where a segment should start, or the stream ends in 0xFF with no
        // marker byte.
        if (fill == 0 || fill == size - o)
            return 0;
        const int marker = bytes[o + fill];
        // Markers start at 0xC0; a marker of 0xFF here means all seven bytes looked at were 0xFF.
        if (marker < 0xC0 || marker == 0xFF)
            return 0;
        o += fill + 1;

        unsigned int payloadSize = 0;
        // SOI and EOI have no length field and no payload.
        if (marker != JPEG_SEGMENT_SOI && marker != JPEG_SEGMENT_EOI) {
            if (size - o < 2)
                return 0;
            // Big-endian; e.g. bytes 0x00 0x10 give 16, meaning a 14-byte payload that must be
            // present in full.
            const unsigned int length = (bytes[o] << 8) | bytes[o + 1];
            // The length counts its own two bytes; less is not a segment.
            if (length < 2 || length - 2 > size - o - 2)
                return 0;
            payloadSize = length - 2;
            o += 2;
        }

        JPEGDataSegment* segment = jpeg_data_append_section(data);
        if (!segment)
            return 0;
        segment->marker = marker;
        const unsigned char* payload = bytes + o;
        // Only the EXIF block is parsed; any other APP1 (XMP, for one) is
        // kept byte for byte like every other segment.
        if (marker == JPEG_SEGMENT_APP1 && !exifSeen && isExifPayload(payload, payloadSize)) {
            segment->exif_block = parseExif(data, payload, payloadSize);
            // If the block cannot be created, the payload is copied raw below, and a later EXIF
            // APP1 may still be parsed.
            exifSeen = segment->exif_block != nullptr;
        }
        // An EXIF segment keeps no raw payload, because saving serialises its block instead.
        if (!segment->exif_block && payloadSize) {
            segment->payload = copyBytes(data, payload, payloadSize);
            if (!segment->payload)
                return 0;
            segment->payload_size = payloadSize;
        }
        o += payloadSize;

        // Everything after the SOS payload, less a final EOI, becomes image data; a second load
        // replaces the image data of the first.
        if (marker == JPEG_SEGMENT_SOS) {
            const unsigned int imageSize = imageDataSize(bytes, size, o);
            unsigned char* image = imageSize ? copyBytes(data, bytes + o, imageSize) : nullptr;
            if (imageSize && !image)
                return 0;
            std::free(data->image_data);
            data->image_data = image;
            data->image_data_size = imageSize;
            // Lands either on the trailing EOI, which is read as the last segment, or on the end
            // of the stream.
            o += imageSize;
        }
    }
    // Reached only when o ends exactly at size.
    return 1;
}

// The outputs are reset first, so every early return leaves a null buffer and a zero size.
void jpeg_data_save_data(JPEGData* data, unsigned char** buffer, unsigned int* size)
{
    if (!buffer || !size)
        return;
    *buffer = nullptr;
    *size = 0;
    if (!data)
        return;
    // The spare entry means an empty list never asks calloc for zero bytes, which may return null.
    // Zeroing leaves every non-EXIF entry null for the final free.
    auto* exif = static_cast<SerializedExif*>(std::calloc(data->segment_count + 1, sizeof(SerializedExif)));
    if (!exif)
        return;
    unsigned long long total = 0;
    // An empty list measures zero and yields no buffer.
    if (measureSegments(data, exif, total) && total) {
        *buffer = static_cast<unsigned char*>(std::malloc(total));
        if (*buffer) {
            writeSegments(data, exif, *buffer);
            *size = static_cast<unsigned int>(total);
        }
    }
    for (unsigned int i = 0; i < data->segment_count; ++i)
        std::free(exif[i].bytes);
    std::free(exif);
}

// The whole file is read into memory first. A file that is empty, larger than UINT_MAX bytes,
// unseekable or short on read gives 0 without anything being loaded.
int jpeg_data_load_file(JPEGData* data, const char* path)
{
    if (!data || !path)
        return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        std::rewind(file);
    }
    unsigned char* bytes = size > 0 && size <= long(UINT_MAX) ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
    const bool read = bytes && std::fread(bytes, 1, size, file) == static_cast<std::size_t>(size);
    std::fclose(file);
    const int whole = read ? jpeg_data_load_data(data, bytes, static_cast<unsigned int>(size)) : 0;
    std::free(bytes);
    return whole;
}

// Returns 1 only when a buffer was produced and writeFileAtomically reports success; a null data
// produces no buffer and so 0.
int jpeg_data_save_file(JPEGData* data, const char* path)
{
    if (!path)
        return 0;
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    jpeg_data_save_data(data, &bytes, &size);
    const bool saved = bytes && orvane::writeFileAtomically(path, bytes, size);
    std::free(bytes);
    return saved ? 1 : 0;
}

// Does nothing on an empty list, since a new APP1 would go after segment 0.
void jpeg_data_set_exif_data(JPEGData* data, ExifData* exif)
{
    if (!data || !exif || !data->segment_count)
        return;
    for (unsigned int i = 0; i < data->segment_count; ++i) {
        JPEGDataSegment& segment = data->segments[i];
        if (segment.exif_block) {
            // The new reference is taken before the old one is dropped, so passing the block
            // already held does not free it. Only the first EXIF segment is replaced.
            exif_data_ref(exif);
            exif_data_unref(segment.exif_block);
            segment.exif_block = exif;
            return;
        }
    }
    // Append grows the array by one; the memmove then shifts segments 1 onward up by one slot,
    // over the new last entry, which frees index 1. With one segment the move count is 0 and
    // nothing moves.
    if (!jpeg_data_append_section(data))
        return;
    std::memmove(&data->segments[2], &data->segments[1], sizeof(JPEGDataSegment) * (data->segment_count - 2));
    JPEGDataSegment& inserted = data->segments[1];
    std::memset(&inserted, 0, sizeof inserted);
    inserted.marker = JPEG_SEGMENT_APP1;
    inserted.exif_block = exif;
    // This is the segment's reference, released by freeSegment.
    exif_data_ref(exif);
}

// The caller owns the returned reference and must release it with exif_data_unref.
ExifData* jpeg_data_get_exif_data(JPEGData* data)
{
    if (!data)
        return nullptr;
    for (unsigned int i = 0; i < data->segment_count; ++i) {
        if (data->segments[i].exif_block) {
            exif_data_ref(data->segments[i].exif_block);
            return data->segments[i].exif_block;
        }
    }
    return nullptr;
}

void jpeg_data_log(JPEGData* data, ExifLog* log)
{
    if (!data)
        return;
    // Taking the new reference before dropping the old one keeps a log that is set twice alive.
    if (log)
        exif_log_ref(log);
    if (data->priv->log)
        exif_log_unref(data->priv->log);
    data->priv->log = log;
}

void jpeg_data_dump(JPEGData* data)
{
    if (!data)
        return;
    // The count printed is the size of the image data after SOS, not the size of the whole file.
    std::printf("Dumping JPEG data (%u bytes of data)...\n", data->image_data_size);
    for (unsigned int i = 0; i < data->segment_count; ++i) {
        const JPEGDataSegment& segment = data->segments[i];
        // Both lookups return null for unknown markers, which are printed as ?.
        const char* name = jpeg_marker_get_name(segment.marker);
        const char* description = jpeg_marker_get_description(segment.marker);
        std::printf("Section %u (marker 0x%x - %s):\n", i, static_cast<unsigned int>(segment.marker), name ? name : "?");
        std::printf("  Description: %s\n", description ? description : "?");
        if (segment.exif_block) {
            exif_data_dump(segment.exif_block);
        } else {
            std::printf("  Size: %u\n", segment.payload_size);
            std::printf("  Unknown content.\n");
        }
    }
    std::fflush(stdout);
}

} // extern "C"
