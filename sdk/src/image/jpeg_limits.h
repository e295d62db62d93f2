#pragma once
// Bounds on what a JPEG stream from outside may make libjpeg allocate and
// decode: a few bytes can declare a 4-gigapixel frame.

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace orvane::image {

// Above any camera's picture.
constexpr std::uint64_t max_jpeg_pixels = 200'000'000;
// libjpeg's own allocations, the whole-image coefficient arrays of
// progressive decodes and lossless rewrites included.
constexpr long max_jpeg_memory = 1L << 30;

// Right after jpeg_create_decompress.
void limit_jpeg_memory(j_decompress_ptr info);

// After jpeg_read_header: the frame is within max_jpeg_pixels, and `available`
// bytes of entropy-coded data (0: not known) can hold at least one bit for
// each block of its least-sampled component, as Huffman coding needs.
bool jpeg_frame_plausible(j_decompress_ptr info, std::uint64_t available);

// True for the warning libjpeg gives when the data ends before the image
// does: the file is cut short, or an end-of-image marker comes early.
bool jpeg_data_ended(j_common_ptr info);

// Bytes left in a file from its current position; 0 when not known.
std::uint64_t bytes_left(std::FILE* file);

} // namespace orvane::image
