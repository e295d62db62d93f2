#pragma once
// orvane::archive::findLzma2Parts: the independent parts of an LZMA2
// stream. A chunk that resets the dictionary and sets the coder's
// properties starts data that needs nothing decoded before it, so each such
// part can be decoded on a thread of its own.
#include <cstdint>
#include <vector>

namespace orvane::archive {

// The control byte that ends an LZMA2 stream.
constexpr unsigned char kLzma2EndOfStream = 0x00;

struct Lzma2Part {
    std::uint64_t packOffset = 0;   // from the file's start
    std::uint64_t packSize = 0;     // its chunks, without the stream's end mark
    std::uint64_t unpackOffset = 0;
    std::uint64_t unpackSize = 0;
};

// Walks the chunk headers of the stream at `packOffset` (`packSize` bytes)
// that unpacks to `unpackSize` bytes. Empty when a header is damaged or the
// sizes disagree: the stream is then left to a reader that reports it.
std::vector<Lzma2Part> findLzma2Parts(int fd, std::uint64_t packOffset, std::uint64_t packSize,
                                      std::uint64_t unpackSize);

} // namespace orvane::archive
