#pragma once
// FFmpeg buffers for codec extra data and packet copies.

#include <cstddef>
#include <cstdint>

namespace orvane {

// *out = av_malloc(size + extra), the last `extra` bytes zero (FFmpeg's
// readers overread by up to AV_INPUT_BUFFER_PADDING_SIZE). Throws
// errors::invalid_pointer for a null `out`, errors::bad_alloc (with *out null)
// without memory.
void ff_alloc(uint8_t** out, size_t size, size_t extra);
// *out = null; then, for a source and a size above 0, ff_alloc and a copy of
// `size` bytes.
void ff_alloc_and_copy(uint8_t** out, const uint8_t* source, size_t size, size_t extra);
// av_freep: frees and sets *buffer to null.
void ff_free(uint8_t** buffer);

} // namespace orvane
