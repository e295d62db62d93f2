// orvane::archive::Lzma2PartDecoder: a part's chunks, then the stream's end
// mark, so that liblzma itself confirms the part ends on a chunk border.
#include "lzma2_part_decoder.h"

#include <unistd.h>

#include <algorithm>
#include <new>

namespace orvane::archive {
namespace {

constexpr std::size_t kInputBytes = 256 * 1024;

} // namespace

Lzma2PartDecoder::Lzma2PartDecoder(int archiveFd, const Lzma2Part& part, std::uint32_t dictionarySize)
    : archiveFd_(archiveFd), part_(part), input_(kInputBytes)
{
    lzma_options_lzma options{};
    // The part starts with new properties; the dictionary never needs to be
    // larger than what the part unpacks to.
    options.dict_size = static_cast<std::uint32_t>(std::max<std::uint64_t>(
        LZMA_DICT_SIZE_MIN, std::min<std::uint64_t>(dictionarySize, part.unpackSize)));
    options.lc = LZMA_LC_DEFAULT;
    options.lp = LZMA_LP_DEFAULT;
    options.pb = LZMA_PB_DEFAULT;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder(&stream_, filters) != LZMA_OK)
        throw std::bad_alloc();
}

Lzma2PartDecoder::~Lzma2PartDecoder()
{
    lzma_end(&stream_);
}

bool Lzma2PartDecoder::refill()
{
    if (read_ < part_.packSize) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(input_.size(), part_.packSize - read_));
        const ssize_t got = ::pread(archiveFd_, input_.data(), wanted, static_cast<off_t>(part_.packOffset + read_));
        if (got <= 0)
            return false;
        read_ += static_cast<std::uint64_t>(got);
        stream_.next_in = input_.data();
        stream_.avail_in = static_cast<std::size_t>(got);
        return true;
    }
    if (endFed_)
        return false;
    endFed_ = true;
    input_[0] = kLzma2EndOfStream;
    stream_.next_in = input_.data();
    stream_.avail_in = 1;
    return true;
}

Lzma2PartDecoder::Status Lzma2PartDecoder::decode(unsigned char* out, std::size_t capacity, std::size_t& produced)
{
    produced = 0;
    if (finished_)
        return Status::End;
    const std::uint64_t left = part_.unpackSize - stream_.total_out;
    stream_.next_out = out;
    stream_.avail_out = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left));
    while (true) {
        if (stream_.avail_in == 0 && !refill())
            return Status::Damaged;
        const std::size_t before = stream_.avail_out;
        const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
        produced += before - stream_.avail_out;
        if (result == LZMA_STREAM_END) {
            if (stream_.total_out != part_.unpackSize || stream_.avail_in != 0 || read_ != part_.packSize)
                return Status::Damaged;
            finished_ = true;
            return Status::End;
        }
        if (result != LZMA_OK)
            return Status::Damaged;
        // A full piece; the end mark is read on the next call.
        if (stream_.avail_out == 0 && produced > 0)
            return Status::More;
    }
}

} // namespace orvane::archive
