#pragma once
// A malloc block reused across calls: it grows to the largest size asked
// for and never shrinks.

#include <cstddef>
#include <cstdint>

namespace orvane::utils {

class fixed_memory_buffer {
public:
    fixed_memory_buffer() = default;
    ~fixed_memory_buffer();
    fixed_memory_buffer(const fixed_memory_buffer&) = delete;
    fixed_memory_buffer& operator=(const fixed_memory_buffer&) = delete;

    // A block of at least `size` bytes (contents kept when it grows); the
    // current size becomes `size`. Throws std::bad_alloc without memory.
    uint8_t* get_buffer(size_t size);
    uint8_t* data() const { return memory_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

private:
    uint8_t* memory_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

} // namespace orvane::utils
