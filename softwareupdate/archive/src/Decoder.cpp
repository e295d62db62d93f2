// orvane::lzmacxx::Decoder: 7z archives through libarchive's reader, or, for
// a solid LZMA2 block with independent parts, through our own parallel
// reader; both written by our own output tree. The result codes and texts keep the numbers of the
// LZMA SDK's decoder that earlier releases used (1 data error, 3 CRC error,
// 16 damaged headers, 17 no 7z signature).
#include "orvane/lzmacxx/Decoder.h"

#include "entry_name.h"
#include "entry_source.h"
#include "output_tree.h"
#include "parallel_source.h"
#include "sevenzip_headers.h"
#include "thread_locale.h"
#include "unpack_budget.h"

#include <archive.h>
#include <archive_entry.h>
#include <boost/format.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <optional>
#include <new>
#include <unistd.h>

namespace orvane::lzmacxx {
namespace {

using namespace orvane::archive;

enum Result { kDone = 0, kInterrupted = 1, kArchiveFailure = 2, kWriteFailure = 3, kNoMemory = 4, kFileSystemFailure = 5 };

constexpr int kDataError = 1;
constexpr int kCrcError = 3;
constexpr int kHeadersError = 16;
constexpr int kNoArchiveError = 17;

// What libarchive reads from the file at once.
constexpr std::size_t kReadBlockBytes = 256 * 1024;

// libarchive gives an entry without Unix mode the bits rw-rw-rw-; such an
// entry was made on a system without Unix modes and gets rw-rw-r--.
constexpr unsigned kModeWithoutUnixAttributes = 0666;
constexpr unsigned kModeForWindowsAttributes = 0664;

struct ArchiveFree {
    void operator()(struct archive* reader) const { archive_read_free(reader); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// A reader of the 7z format alone (no other formats, no compression filters
// around it) from the start of `fd`; empty when the file is no 7z archive.
ArchivePtr openReader(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return {};
    ArchivePtr reader(archive_read_new());
    if (!reader)
        throw std::bad_alloc();
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_fd(reader.get(), fd, kReadBlockBytes) != ARCHIVE_OK)
        return {};
    return reader;
}

// libarchive's 7z reader as an entry source. A bad CRC comes as a warning
// with the entry's last piece: it fails like any other failure, as the CRC
// error.
class LibarchiveSource : public EntrySource {
public:
    explicit LibarchiveSource(ArchivePtr reader) : reader_(std::move(reader)) {}

    ReadStatus nextEntry(EntryHeader& header) override
    {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader_.get(), &entry);
        if (status == ARCHIVE_EOF)
            return ReadStatus::End;
        if (status != ARCHIVE_OK)
            return failure(status);
        const char* name = archive_entry_pathname_utf8(entry);
        const char* target = archive_entry_symlink_utf8(entry);
        header.name = name ? name : "";
        header.type = archive_entry_filetype(entry);
        header.permissions = archive_entry_perm(entry);
        header.linkTarget = target ? target : "";
        header.size = archive_entry_size(entry) > 0 ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
        return ReadStatus::Ok;
    }

    ReadStatus nextData(const char*& data, std::size_t& size, off_t& offset) override
    {
        const void* block = nullptr;
        la_int64_t at = 0;
        const int status = archive_read_data_block(reader_.get(), &block, &size, &at);
        if (status == ARCHIVE_EOF)
            return ReadStatus::End;
        if (status != ARCHIVE_OK)
            return failure(status);
        data = static_cast<const char*>(block);
        offset = static_cast<off_t>(at);
        return ReadStatus::Ok;
    }

private:
    static ReadStatus failure(int status) { return status == ARCHIVE_WARN ? ReadStatus::CrcError : ReadStatus::DataError; }

    ArchivePtr reader_;
};

class Extraction {
public:
    Extraction(DecodeDelegate& delegate, int archiveFd, const std::string& outputFolder)
        : delegate_(delegate), archiveFd_(archiveFd), outputFolder_(outputFolder)
    {
    }

    int run()
    {
        // An archive whose block has independent parts unpacks them on
        // several threads; every other archive goes through libarchive.
        if (std::optional<SolidLzma2Archive> solid = readSolidLzma2Archive(archiveFd_)) {
            const std::size_t count = solid->entries.size();
            std::uint64_t declared = 0;
            for (const SevenZipEntry& entry : solid->entries)
                declared = addSizes(declared, entry.size);
            if (const int result = checkSpace(declared))
                return result;
            if (const std::unique_ptr<EntrySource> parallel =
                    openParallelSource(archiveFd_, std::move(*solid), outputFolder_, usableCpus()))
                return extractAll(*parallel, count);
        }
        std::size_t count = 0;
        std::uint64_t declared = 0;
        if (const int result = countEntries(count, declared))
            return result;
        if (const int result = checkSpace(declared))
            return result;
        ArchivePtr reader;
        if (count > 0 && !(reader = openReader(archiveFd_)))
            return headersError(kHeadersError);
        LibarchiveSource source(std::move(reader));
        return extractAll(source, count);
    }

    // The entries of `source` (`count` of them) into the output folder.
    int extractAll(EntrySource& source, std::size_t count)
    {
        // Only after the headers were read: a damaged archive reports that.
        std::unique_ptr<OutputTree> tree;
        try {
            tree = std::make_unique<OutputTree>(outputFolder_);
        } catch (const std::system_error& e) {
            return report(kFileSystemFailure, e.what());
        }
        for (std::size_t i = 0; i < count; ++i) {
            EntryHeader header;
            const ReadStatus status = source.nextEntry(header);
            if (status == ReadStatus::End)
                break;
            // Headers were read once already: what fails now is data (a
            // link's target is entry data).
            if (status != ReadStatus::Ok)
                return readError(status);
            if (const int result = extractEntry(*tree, source, header))
                return result;
            delegate_.decodeProgress(static_cast<double>(i + 1) * 100.0 / static_cast<double>(count));
            if (delegate_.decodeCheckInterrupt())
                return kInterrupted;
        }
        if (const auto failure = tree->makeLinks())
            return report(kFileSystemFailure, (boost::format("Can't create symlink to { %1% }, ec = %2%") %
                                               escapeControls(failure->target) % failure->ec)
                                                  .str());
        return kDone;
    }

private:
    int report(int result, const std::string& message)
    {
        delegate_.decodeErrorMessage(message);
        return result;
    }

    int headersError(int code)
    {
        return report(kArchiveFailure,
                      (boost::format("Error %1% while openning archive and reading headers in SzArEx_Open") % code)
                          .str());
    }

    int readError(ReadStatus status)
    {
        if (status == ReadStatus::WriteError)
            return writeError();
        const int code = status == ReadStatus::CrcError ? kCrcError : kDataError;
        return report(kArchiveFailure, (boost::format("Error %1% while extracting in SzArEx_Extract") % code).str());
    }

    int writeError() { return report(kWriteFailure, (boost::format("Write file error, line %1%") % 195).str()); }

    // Refused before anything is written when the declared sizes do not fit.
    int checkSpace(std::uint64_t declared)
    {
        if (const auto shortage = spaceShortage(outputFolder_, declared))
            return report(kWriteFailure, *shortage);
        return kDone;
    }

    // The number of entries and their declared sizes, from the headers
    // alone: no entry data is decoded (libarchive only counts what a listing
    // skips).
    int countEntries(std::size_t& count, std::uint64_t& declared)
    {
        const ArchivePtr reader = openReader(archiveFd_);
        if (!reader)
            return headersError(kNoArchiveError);
        while (true) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                return kDone;
            if (status != ARCHIVE_OK)
                return headersError(kHeadersError);
            ++count;
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
                declared = addSizes(declared, static_cast<std::uint64_t>(archive_entry_size(entry)));
        }
    }

    int extractEntry(OutputTree& tree, EntrySource& source, const EntryHeader& header)
    {
        const auto elements = safeElements(header.name, header.type == S_IFDIR);
        if (!elements)
            return report(kFileSystemFailure, unsafeNameMessage(header.name));
        std::error_code ec;
        std::size_t failedCount = 0;
        if (header.type == S_IFDIR) {
            if (!tree.openFolder(*elements, elements->size(), ec, failedCount))
                return report(kWriteFailure, ec.message());
            return kDone;
        }
        if (header.type == S_IFLNK) {
            tree.deferLink(*elements, header.linkTarget);
            return kDone;
        }
        const UniqueFd folder = tree.openFolder(*elements, elements->size() - 1, ec, failedCount);
        if (!folder)
            return report(kWriteFailure, ec.message());
        UniqueFd file = OutputTree::createFile(folder.get(), elements->back(), ec);
        if (!file)
            return writeError();
        EntryBytes bytes(header.size);
        while (true) {
            const char* data = nullptr;
            std::size_t size = 0;
            off_t offset = 0;
            const ReadStatus status = source.nextData(data, size, offset);
            if (status == ReadStatus::End)
                break;
            if (status != ReadStatus::Ok)
                return readError(status);
            if (!bytes.take(size))
                return report(kArchiveFailure, bytes.mismatchMessage(header.name));
            if (!writeAll(file.get(), data, size, offset))
                return writeError();
        }
        if (!bytes.complete())
            return report(kArchiveFailure, bytes.mismatchMessage(header.name));
        unsigned mode = header.permissions;
        if (mode == kModeWithoutUnixAttributes)
            mode = kModeForWindowsAttributes;
        if (::fchmod(file.get(), fileMode(mode)) != 0 || !file.close())
            return writeError();
        return kDone;
    }

    DecodeDelegate& delegate_;
    const int archiveFd_;
    const std::string outputFolder_;
};

} // namespace

int Decoder::start(DecodeDelegate& delegate, const std::string& archivePath, const std::string& outputFolder)
{
    const ScopedUtf8Locale utf8;
    const UniqueFd file(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        const int error = errno;
        delegate.decodeErrorMessage((boost::format("Error %1% with 7z file in InFile_Open") % error).str());
        return kArchiveFailure;
    }
    try {
        return Extraction(delegate, file.get(), outputFolder).run();
    } catch (const std::bad_alloc&) {
        delegate.decodeErrorMessage((boost::format("Error alloc memory in SzAlloc, line %1%") % 146).str());
        return kNoMemory;
    } catch (const std::exception& e) {
        delegate.decodeErrorMessage(e.what());
        return kFileSystemFailure;
    }
}

} // namespace orvane::lzmacxx
