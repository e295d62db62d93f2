#pragma once
// A byte queue of chunks: each push copies into one new chunk, reads take
// from the front and free a chunk when its last byte is read. Chunks are
// never merged or reallocated.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace orvane::details {

class memory_buffer_simple {
public:
    memory_buffer_simple() = default;
    ~memory_buffer_simple();
    memory_buffer_simple(const memory_buffer_simple&) = delete;
    memory_buffer_simple& operator=(const memory_buffer_simple&) = delete;

    // Throws std::bad_alloc without memory; nothing is queued then.
    void push(const uint8_t* data, size_t size);
    // Copies up to `size` bytes from the front; returns how many.
    size_t pop(uint8_t* out, size_t size);
    size_t size() const { return size_; }

private:
    struct chunk {
        uint8_t* memory;
        const uint8_t* read;
        size_t left;
    };
    std::deque<chunk> chunks_;
    size_t size_ = 0;
};

} // namespace orvane::details
