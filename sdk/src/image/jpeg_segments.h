#pragma once
// A JPEG file held as its list of marker segments, so that one segment (the
// EXIF APP1) can be replaced while every other byte is written back as it was
// read. libexif ships no such layer, so it lives here, with C linkage and
// libexif's conventions: reference counting, malloc'ed buffers, no throwing.
//
// Layout of a file: SOI, segments (0xFF, marker, 16-bit big-endian length that
// counts itself, payload), SOS whose payload is followed by the entropy-coded
// image data, EOI.

#include <libexif/exif-data.h>
#include <libexif/exif-log.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    JPEG_SEGMENT_SOI = 0xD8,
    JPEG_SEGMENT_EOI = 0xD9,
    JPEG_SEGMENT_SOS = 0xDA,
    JPEG_SEGMENT_APP1 = 0xE1
};

typedef struct JPEGDataSegment {
    int marker;                 // the byte after 0xFF
    ExifData* exif_block;       // the first EXIF APP1, parsed; null for every other segment
    unsigned char* payload;     // the bytes after the length field (other segments)
    unsigned int payload_size;
} JPEGDataSegment;

typedef struct JPEGDataPrivate JPEGDataPrivate;

typedef struct JPEGData {
    JPEGDataSegment* segments;
    unsigned int segment_count;
    unsigned char* image_data;  // what follows the SOS segment, up to EOI
    unsigned int image_data_size;
    JPEGDataPrivate* priv;
} JPEGData;

// A new, empty list with one reference; null when memory runs out.
JPEGData* jpeg_data_new(void);
// A new list loaded from the bytes or from the file at the path.
JPEGData* jpeg_data_new_from_data(const unsigned char* bytes, unsigned int size);
JPEGData* jpeg_data_new_from_file(const char* path);
void jpeg_data_ref(JPEGData* data);
void jpeg_data_unref(JPEGData* data);

// Appends the segments read from `bytes`. Reading stops at the first byte
// that does not follow the segment layout; the segments before it are kept.
// Returns 1 when every byte was read into a segment, 0 otherwise.
int jpeg_data_load_data(JPEGData* data, const unsigned char* bytes, unsigned int size);
// The same for the whole file at `path`; 0 also when it cannot be read.
int jpeg_data_load_file(JPEGData* data, const char* path);


// All segments as one malloc'ed buffer (the caller frees it); *buffer is null
// when memory runs out or an EXIF block cannot be serialised or does not fit
// into one segment.
void jpeg_data_save_data(JPEGData* data, unsigned char** buffer, unsigned int* size);
// Replaces the file at `path` atomically with the segments; 1 on success, 0
// otherwise (the file is then left as it was).
int jpeg_data_save_file(JPEGData* data, const char* path);

// Makes `exif` (a reference is taken) the content of the EXIF APP1. Without
// one, a new APP1 is inserted right after the first segment (SOI).
void jpeg_data_set_exif_data(JPEGData* data, ExifData* exif);

// The EXIF APP1's block with a reference taken for the caller, or null.
ExifData* jpeg_data_get_exif_data(JPEGData* data);

// One more zeroed segment at the end; null when memory runs out.
JPEGDataSegment* jpeg_data_append_section(JPEGData* data);

// Where running out of memory is reported; EXIF blocks parsed later log there too.
void jpeg_data_log(JPEGData* data, ExifLog* log);

// Prints the segment list to standard output.
void jpeg_data_dump(JPEGData* data);

// The marker's name ("SOF0", "APP1", …) and description of ITU-T T.81
// ("Encoding (baseline)", "Application segment 1", …); null for other bytes.
const char* jpeg_marker_get_name(int marker);
const char* jpeg_marker_get_description(int marker);

#ifdef __cplusplus
}
#endif
