// orvane::archive::ParallelLzma2Stream: workers publish how much of their
// part reached the spool; the reader waits only when it is ahead of them.
#include "parallel_lzma2_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace orvane::archive {
namespace {

// What one decode call gives and one spool read takes.
constexpr std::size_t kPieceBytes = 1u << 20;

} // namespace

// parts_ is declared before first_, so first_ is built from the moved vector, which must not be
// empty; states_ has one entry per part, and the first is never used by the workers.
ParallelLzma2Stream::ParallelLzma2Stream(int archiveFd, std::vector<Lzma2Part> parts, std::uint32_t dictionarySize,
                                         unsigned workers, UniqueFd spool)
    : archiveFd_(archiveFd),
      parts_(std::move(parts)),
      dictionarySize_(dictionarySize),
      spool_(std::move(spool)),
      first_(archiveFd, parts_.front(), dictionarySize),
      buffer_(kPieceBytes),
      states_(parts_.size())
{
    try {
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // A constructor that throws runs no destructor, and destroying a joinable std::thread ends
        // the program, so the started workers are stopped and joined here.
        stop_ = true;
        for (std::thread& worker : workers_)
            worker.join();
        throw;
    }
}

ParallelLzma2Stream::~ParallelLzma2Stream()
{
    // Workers test stop_ only between pieces, so join waits for each worker's current piece.
    stop_ = true;
    for (std::thread& worker : workers_)
        worker.join();
}

std::uint64_t ParallelLzma2Stream::spoolOffset(std::size_t index) const
{
    // The first part never goes to the spool, so the spool begins at the second part: parts of
    // 100, 50 and 30 bytes give spool offsets 0 and 50.
    return parts_[index].unpackOffset - parts_.front().unpackSize;
}

void ParallelLzma2Stream::work()
{
    // A worker that gets no piece buffer still claims parts and marks each NoMemory, so the reader
    // never waits on a part nobody took.
    std::vector<unsigned char> piece;
    try {
        piece.resize(kPieceBytes);
    } catch (const std::bad_alloc&) {
    }
    while (!stop_) {
        // The atomic increment hands each index to exactly one worker.
        const std::size_t index = nextPart_++;
        if (index >= parts_.size())
            return;
        if (piece.empty())
            finishPart(index, Status::NoMemory);
        else
            decodePart(index, piece);
    }
}

void ParallelLzma2Stream::decodePart(std::size_t index, std::vector<unsigned char>& piece)
{
    std::unique_ptr<Lzma2PartDecoder> decoder;
    try {
        decoder = std::make_unique<Lzma2PartDecoder>(archiveFd_, parts_[index], dictionarySize_);
    } catch (const std::bad_alloc&) {
        finishPart(index, Status::NoMemory);
        return;
    }
    std::uint64_t written = 0;
    while (!stop_) {
        std::size_t produced = 0;
        const Lzma2PartDecoder::Status status = decoder->decode(piece.data(), piece.size(), produced);
        // Each part writes only its own range of the spool, so these writes take no lock.
        if (produced > 0 && !writeAll(spool_.get(), reinterpret_cast<const char*>(piece.data()), produced,
                                      static_cast<off_t>(spoolOffset(index) + written))) {
            finishPart(index, Status::SpoolFailed);
            return;
        }
        written += produced;
        if (status != Lzma2PartDecoder::Status::More) {
            {
                // The final count is published before the outcome; a reader that saw End with
                // nothing left would otherwise skip the last bytes.
                const std::lock_guard<std::mutex> lock(mutex_);
                states_[index].written = written;
            }
            finishPart(index, status == Lzma2PartDecoder::Status::End ? Status::End : Status::Damaged);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            states_[index].written = written;
        }
        changed_.notify_all();
    }
}

void ParallelLzma2Stream::finishPart(std::size_t index, Status outcome)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        states_[index].outcome = outcome;
    }
    changed_.notify_all();
}

ParallelLzma2Stream::Status ParallelLzma2Stream::read(const unsigned char*& data, std::size_t& size)
{
    while (current_ < parts_.size()) {
        if (current_ == 0) {
            // The first part is decoded straight into buffer_ on the caller's thread and never
            // touches the spool.
            const Lzma2PartDecoder::Status status = first_.decode(buffer_.data(), buffer_.size(), size);
            if (status == Lzma2PartDecoder::Status::Damaged)
                return Status::Damaged;
            if (size > 0) {
                data = buffer_.data();
                return Status::Data;
            }
            if (status == Lzma2PartDecoder::Status::End)
                ++current_;
            continue;
        }
        std::uint64_t available = 0;
        Status outcome = Status::Data;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Wakes on bytes past consumed_ or on a final outcome; bytes written before a failure
            // are handed out before the failure is reported.
            changed_.wait(lock, [&] {
                return states_[current_].written > consumed_ || states_[current_].outcome != Status::Data;
            });
            available = states_[current_].written - consumed_;
            outcome = states_[current_].outcome;
        }
        if (available == 0) {
            if (outcome != Status::End)
                return outcome;
            ++current_;
            // consumed_ counts within one part, so it starts over for the next.
            consumed_ = 0;
            continue;
        }
        size = static_cast<std::size_t>(std::min<std::uint64_t>(available, buffer_.size()));
        const off_t at = static_cast<off_t>(spoolOffset(current_) + consumed_);
        for (std::size_t done = 0; done < size;) {
            // pread may return fewer bytes than asked; the rest is read in further calls.
            const ssize_t got = ::pread(spool_.get(), buffer_.data() + done, size - done, at + static_cast<off_t>(done));
            if (got <= 0)
                return Status::SpoolFailed;
            done += static_cast<std::size_t>(got);
        }
        // What was read is not needed again: the spool gives its space back.
        ::fallocate(spool_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(size));
        consumed_ += size;
        data = buffer_.data();
        return Status::Data;
    }
    return Status::End;
}

} // namespace orvane::archive
