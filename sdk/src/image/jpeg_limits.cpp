/*
 * Checks a declared JPEG frame against the pixel and memory caps and against the bytes actually
 * left, and recognises libjpeg's data-ended warnings.
 */
#include "image/jpeg_limits.h"

#include <jerror.h>
#include <sys/stat.h>

#include <algorithm>

namespace orvane::image {

void limit_jpeg_memory(j_decompress_ptr info)
{
    info->mem->max_memory_to_use = max_jpeg_memory;
}

bool jpeg_frame_plausible(j_decompress_ptr info, std::uint64_t available)
{
    // The product is 64-bit: 65535 × 65535 is about 4.3e9 pixels, past 32 bits, and is rejected by
    // max_jpeg_pixels.
    const std::uint64_t pixels = std::uint64_t(info->image_width) * info->image_height;
    if (pixels == 0 || pixels > max_jpeg_pixels)
        return false;
    // Arithmetic coding may spend far less than a bit on a block.
    if (available == 0 || info->arith_code || info->num_components <= 0)
        return true;
    std::uint64_t fewestBlocks = UINT64_MAX;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        fewestBlocks = std::min(fewestBlocks, std::uint64_t(component.width_in_blocks) * component.height_in_blocks);
    }
    // At one bit per block, a least-sampled component of 100 × 50 blocks needs 5000 / 8 = 625
    // bytes.
    return fewestBlocks / 8 <= available;
}

bool jpeg_data_ended(j_common_ptr info)
{
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF)
        return true;
    // is_decompressor is checked before the cast, since only a decompressor has unread_marker.
    return code == JWRN_HIT_MARKER && info->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(info)->unread_marker == JPEG_EOI;
}

std::uint64_t bytes_left(std::FILE* file)
{
    struct stat info {};
    // Pipes and other non-regular files have no usable size, so they report 0, which callers treat
    // as unknown.
    if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    const long at = std::ftell(file);
    if (at < 0 || at > info.st_size)
        return 0;
    return std::uint64_t(info.st_size - at);
}

} // namespace orvane::image
