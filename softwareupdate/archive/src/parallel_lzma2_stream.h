#pragma once
// orvane::archive::ParallelLzma2Stream: an LZMA2 block read in order while
// its independent parts decode at once. The caller's thread decodes the first
// part as it reads; worker threads decode the others into a spool file (a
// nameless temporary file), from which the caller reads them when it gets
// there. Memory stays at a dictionary and a piece per thread.
#include "lzma2_part_decoder.h"
#include "lzma2_parts.h"
#include "output_tree.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::archive {

class ParallelLzma2Stream {
public:
    enum class Status { Data, End, Damaged, SpoolFailed, NoMemory };

    // `parts` as findLzma2Parts gives them (at least two); `workers` threads
    // (at least one) take the parts after the first in turn. Throws
    // std::system_error when a thread cannot be started, std::bad_alloc
    // without memory for the first part's decoder.
    ParallelLzma2Stream(int archiveFd, std::vector<Lzma2Part> parts, std::uint32_t dictionarySize,
                        unsigned workers, UniqueFd spool);
    // Stops the workers after their current piece.
    ~ParallelLzma2Stream();
    ParallelLzma2Stream(const ParallelLzma2Stream&) = delete;
    ParallelLzma2Stream& operator=(const ParallelLzma2Stream&) = delete;

    // The next bytes of the block (Data), valid until the next call; End
    // after the last one.
    Status read(const unsigned char*& data, std::size_t& size);

private:
    struct PartState {
        std::uint64_t written = 0;
        Status outcome = Status::Data;   // Data while it runs
    };

    void work();
    void decodePart(std::size_t index, std::vector<unsigned char>& piece);
    void finishPart(std::size_t index, Status outcome);
    std::uint64_t spoolOffset(std::size_t index) const;

    const int archiveFd_;
    const std::vector<Lzma2Part> parts_;
    const std::uint32_t dictionarySize_;
    const UniqueFd spool_;
    Lzma2PartDecoder first_;
    std::vector<unsigned char> buffer_;
    std::size_t current_ = 0;
    std::uint64_t consumed_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PartState> states_;
    std::atomic<std::size_t> nextPart_{1};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

} // namespace orvane::archive
