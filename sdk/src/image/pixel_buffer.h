#pragma once
// Scratch memory for a decoded picture, left uninitialised (the decoder
// writes every byte). Large buffers ask the kernel for 2 MB pages: a
// 12-megapixel photo is 36 MB, and faulting it in 4 KB pages costs more than
// decoding it.

#include <cstddef>
#include <memory>

namespace orvane::image {

class pixel_buffer {
public:
    explicit pixel_buffer(std::size_t bytes);
    unsigned char* data() const { return bytes_.get(); }

private:
    struct Free {
        void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char, Free> bytes_;
};

} // namespace orvane::image
