/*
 * Reuses one realloc-grown block: get_buffer records the latest size asked for and reallocates
 * only when that size exceeds the capacity.
 */
#include "media/ORVFixedMemoryBuffer.h"

#include <cstdlib>
#include <new>

namespace orvane::utils {

fixed_memory_buffer::~fixed_memory_buffer() { std::free(memory_); }

uint8_t* fixed_memory_buffer::get_buffer(size_t size)
{
    if (size > capacity_) {
        auto* grown = static_cast<uint8_t*>(std::realloc(memory_, size));
        // A failed realloc leaves the old block and all three fields untouched.
        if (!grown)
            throw std::bad_alloc();
        memory_ = grown;
        capacity_ = size;
    }
    size_ = size;
    return memory_;
}

} // namespace orvane::utils
