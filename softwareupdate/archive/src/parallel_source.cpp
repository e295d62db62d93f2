// orvane::archive::openParallelSource: our header reader and part finder
// decide whether the archive suits; entries come in archive order from a
// ParallelLzma2Stream, cut at their sizes.
#include "parallel_source.h"

#include "entry_name.h"
#include "parallel_lzma2_stream.h"
#include "sevenzip_headers.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

namespace orvane::archive {
namespace {

// ParallelSource serves the entries in the order readSolidLzma2Archive listed them, cutting the
// one decompressed stream at each entry's declared size. All entries share a single stream
// position, so the caller should read each entry's data up to End before asking for the next
// header.
class ParallelSource : public EntrySource {
public:
    ParallelSource(SolidLzma2Archive archive, std::unique_ptr<ParallelLzma2Stream> stream)
        : archive_(std::move(archive)), stream_(std::move(stream))
    {
    }

    // Bytes from the stream that have not been handed out stay in pending_ and are never skipped,
    // so whatever follows a header is taken from wherever the previous entry stopped.
    ReadStatus nextEntry(EntryHeader& header) override
    {
        if (next_ >= archive_.entries.size())
            return ReadStatus::End;
        const SevenZipEntry& entry = archive_.entries[next_++];
        header = EntryHeader{};
        header.name = entry.name;
        header.permissions = entry.permissions;
        // Folder becomes S_IFDIR and Link becomes S_IFLNK; every other kind is reported as
        // S_IFREG.
        header.type = entry.kind == SevenZipEntry::Kind::Folder ? S_IFDIR
                      : entry.kind == SevenZipEntry::Kind::Link ? S_IFLNK
                                                                : S_IFREG;
        header.size = entry.size;
        left_ = entry.size;
        offset_ = 0;
        // crc32 with a null buffer gives zlib's starting CRC value, so each entry's running CRC
        // starts fresh.
        crc_ = ::crc32(0, nullptr, 0);
        expectedCrc_ = entry.crc;
        // A link's target is its data, so it is read here in full. The last nextData call in the
        // loop also does the CRC check, and a CrcError or read failure is returned instead of Ok.
        // Later nextData calls for the link give End, because left_ is 0 and expectedCrc_ has been
        // cleared.
        if (entry.kind == SevenZipEntry::Kind::Link) {
            const char* data = nullptr;
            std::size_t size = 0;
            off_t offset = 0;
            ReadStatus status;
            while ((status = nextData(data, size, offset)) == ReadStatus::Ok)
                header.linkTarget.append(data, size);
            if (status != ReadStatus::End)
                return status;
        }
        return ReadStatus::Ok;
    }

    // Each call hands back one contiguous slice: the smaller of what remains of the current piece
    // and what remains of the entry. For example, with a 100-byte piece and 30 bytes left in the
    // entry, the call gives 30 bytes, and the other 70 stay pending for the next entry.
    ReadStatus nextData(const char*& data, std::size_t& size, off_t& offset) override
    {
        if (left_ == 0) {
            // The CRC is compared only once. Clearing expectedCrc_ on both paths means a repeated
            // call after the end gives End rather than a second CrcError.
            if (expectedCrc_ && crc_ != *expectedCrc_) {
                expectedCrc_.reset();
                return ReadStatus::CrcError;
            }
            expectedCrc_.reset();
            return ReadStatus::End;
        }
        if (pendingSize_ == 0) {
            const unsigned char* piece = nullptr;
            switch (stream_->read(piece, pendingSize_)) {
            case ParallelLzma2Stream::Status::Data:
                pending_ = reinterpret_cast<const char*>(piece);
                break;
            // If the stream ends while the entry still expects bytes, the data is short, and this
            // is reported as a data error.
            case ParallelLzma2Stream::Status::End:
            case ParallelLzma2Stream::Status::Damaged:
                pendingSize_ = 0;
                return ReadStatus::DataError;
            case ParallelLzma2Stream::Status::SpoolFailed:
                pendingSize_ = 0;
                return ReadStatus::WriteError;
            case ParallelLzma2Stream::Status::NoMemory:
                throw std::bad_alloc();
            }
        }
        size = static_cast<std::size_t>(std::min<std::uint64_t>(pendingSize_, left_));
        data = pending_;
        offset = offset_;
        pending_ += size;
        pendingSize_ -= size;
        left_ -= size;
        offset_ += static_cast<off_t>(size);
        // The CRC covers exactly the bytes handed to the caller, in order.
        crc_ = ::crc32(crc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
        return ReadStatus::Ok;
    }

private:
    const SolidLzma2Archive archive_;
    const std::unique_ptr<ParallelLzma2Stream> stream_;
    // next_ is the index of the next header; left_ and offset_ track the current entry; pending_
    // and pendingSize_ hold the part of the last stream piece that has not been handed out.
    std::size_t next_ = 0;
    std::uint64_t left_ = 0;
    off_t offset_ = 0;
    uLong crc_ = 0;
    std::optional<std::uint32_t> expectedCrc_;
    const char* pending_ = nullptr;
    std::size_t pendingSize_ = 0;
};

} // namespace

unsigned usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // pid 0 means the calling thread's affinity mask. If the call fails, or the mask is empty, the
    // result is 1.
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

std::unique_ptr<EntrySource> openParallelSource(int archiveFd, SolidLzma2Archive archive,
                                                const std::string& outputFolder, unsigned threads)
{
    // Every null return comes before anything is written, and tells the caller to fall back to
    // libarchive.
    if (threads < 2 || archive.entries.empty())
        return nullptr;
    // A link's target is its data; a longer one than a name may be is
    // refused by libarchive's path the way it always was.
    for (const SevenZipEntry& entry : archive.entries)
        if (entry.kind == SevenZipEntry::Kind::Link && entry.size > kMaxEntryNameBytes)
            return nullptr;
    std::vector<Lzma2Part> parts = findLzma2Parts(archiveFd, archive.packOffset, archive.packSize, archive.unpackSize);
    // Parallel unpacking needs at least two independent parts.
    if (parts.size() < 2)
        return nullptr;
    // O_TMPFILE creates an unnamed file in the output folder with mode 0600, so it lands on the
    // same file system as the extracted files.
    UniqueFd spool(::open(outputFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!spool)
        return nullptr;
    // For example, 5 parts with 8 threads gives 4 workers, and 10 parts with 4 threads gives 3.
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(parts.size() - 1, threads - 1));
    // A failed system call or allocation while setting up the stream also falls back to null; the
    // spool fd has already been moved into the constructor call.
    try {
        auto stream = std::make_unique<ParallelLzma2Stream>(archiveFd, std::move(parts), archive.dictionarySize,
                                                            workers, std::move(spool));
        return std::make_unique<ParallelSource>(std::move(archive), std::move(stream));
    } catch (const std::system_error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace orvane::archive
