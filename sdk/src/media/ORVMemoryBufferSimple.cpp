/*
 * Implements the chunked byte queue. Each push mallocs and copies one chunk, and pop walks chunks
 * from the front across their boundaries, freeing each chunk it empties.
 */
#include "media/ORVMemoryBufferSimple.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orvane::details {

memory_buffer_simple::~memory_buffer_simple()
{
    for (auto& c : chunks_)
        std::free(c.memory);
}

void memory_buffer_simple::push(const uint8_t* data, size_t size)
{
    // Skipping zero-byte pushes keeps every queued chunk at one byte or more.
    if (size == 0)
        return;
    auto* memory = static_cast<uint8_t*>(std::malloc(size));
    if (!memory)
        throw std::bad_alloc();
    std::memcpy(memory, data, size);
    chunks_.push_back(chunk{memory, memory, size});
    size_ += size;
}

size_t memory_buffer_simple::pop(uint8_t* out, size_t size)
{
    size_t copied = 0;
    while (copied < size && !chunks_.empty()) {
        chunk& front = chunks_.front();
        // Example: popping 5 from chunks of 3 and 4 bytes copies 3 and frees the first chunk, then
        // copies 2 from the second, which keeps 2.
        const size_t n = std::min(size - copied, front.left);
        std::memcpy(out + copied, front.read, n);
        copied += n;
        front.read += n;
        front.left -= n;
        if (front.left == 0) {
            std::free(front.memory);
            chunks_.pop_front();
        }
    }
    size_ -= copied;
    return copied;
}

} // namespace orvane::details
