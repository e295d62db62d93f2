/*
 * Allocates, copies and frees FFmpeg-owned byte buffers with av_malloc and av_freep, zeroing a
 * tail of padding after the payload.
 */
#include "ffmpeg/ORVAllocator.h"

#include "ffmpeg/ORVFFUtils.h"
#include "orvane/errors.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <cstring>

namespace orvane {

void ff_alloc(uint8_t** out, size_t size, size_t extra)
{
    if (!out)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    *out = static_cast<uint8_t*>(av_malloc(size + extra));
    if (!*out)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    // Only the padding is zeroed; the first size bytes are left for the caller to fill.
    std::memset(*out + size, 0, extra);
}

void ff_alloc_and_copy(uint8_t** out, const uint8_t* source, size_t size, size_t extra)
{
    if (!out)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    *out = nullptr;
    // A null source or a zero size leaves *out null rather than allocating the padding alone.
    if (!source || size == 0)
        return;
    ff_alloc(out, size, extra);
    std::memcpy(*out, source, size);
}

void ff_free(uint8_t** buffer)
{
    // A null handle is ignored.
    if (buffer)
        av_freep(buffer);
}

} // namespace orvane
