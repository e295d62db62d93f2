/*
 * Allocates uninitialised pixel memory, aligned to 2 MB from a size threshold up, with free as the
 * deleter for both allocation paths.
 */
#include "image/pixel_buffer.h"

#include "orvane/errors.h"

#include <sys/mman.h>

#include <cstdlib>

namespace orvane::image {

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

pixel_buffer::pixel_buffer(std::size_t bytes)
{
    // Rounded up to a multiple of 2 MB, as aligned_alloc needs; e.g. 5 MB gives 6 MB, and only
    // results of 4 MB or more take the aligned path.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    const bool large = rounded >= 2 * hugePage;
    void* memory = large ? std::aligned_alloc(hugePage, rounded) : std::malloc(bytes ? bytes : 1);
    if (!memory)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    bytes_.reset(static_cast<unsigned char*>(memory));
    if (large)
        madvise(memory, rounded, MADV_HUGEPAGE);   // a hint: without it the pages are 4 KB
}

void pixel_buffer::Free::operator()(unsigned char* bytes) const
{
    std::free(bytes);
}

} // namespace orvane::image
