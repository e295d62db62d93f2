#pragma once
// orvane::archive::Lzma2PartDecoder: unpacks one independent part of an
// LZMA2 stream (see lzma2_parts.h) from the archive file, through liblzma's
// raw decoder, in pieces the caller takes as they come.
#include "lzma2_parts.h"

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::archive {

class Lzma2PartDecoder {
public:
    enum class Status { More, End, Damaged };

    // Throws std::bad_alloc when the decoder's memory cannot be had.
    Lzma2PartDecoder(int archiveFd, const Lzma2Part& part, std::uint32_t dictionarySize);
    ~Lzma2PartDecoder();
    Lzma2PartDecoder(const Lzma2PartDecoder&) = delete;
    Lzma2PartDecoder& operator=(const Lzma2PartDecoder&) = delete;

    // Fills `out` with up to `capacity` bytes, `produced` of them. End once
    // the part's exact size came out and its data ended there; Damaged for
    // data the decoder refuses, a size that disagrees, or a failed read.
    Status decode(unsigned char* out, std::size_t capacity, std::size_t& produced);

private:
    bool refill();

    const int archiveFd_;
    const Lzma2Part part_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::vector<unsigned char> input_;
    std::uint64_t read_ = 0;
    bool endFed_ = false;
    bool finished_ = false;
};

} // namespace orvane::archive
