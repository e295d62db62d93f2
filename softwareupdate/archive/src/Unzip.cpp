// orvane::minizipcxx::Unzip: zip archives through minizip over zlib, read
// with file callbacks of our own and written by our own output tree.
#include "orvane/minizipcxx/Unzip.h"

#include "entry_name.h"
#include "output_tree.h"
#include "unpack_budget.h"
#include "zip_entry_name.h"

#include <minizip/unzip.h>

#include <boost/format.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::minizipcxx {
namespace {

using namespace orvane::archive;

// The numbers returned to the caller of Unzip::start; they match the result codes listed in
// Unzip.h, and kNoArchive and kInterrupted are returned without a message.
enum Result { kDone = 0, kEntryFailure = 1, kZipFailure = 2, kCreateFailure = 3, kNoArchive = 4, kInterrupted = 5,
              kWriteFailure = 6 };

// Size of the buffer that each unzReadCurrentFile call fills, so one entry is copied 8192 bytes at
// a time.
constexpr std::size_t kCopyBytes = 8192;

// ---- minizip's 64-bit file functions over stdio -------------------------

voidpf ZCALLBACK ov_fopen(voidpf, const void* filename, int mode)
{
    // Maps minizip's open mode to a stdio mode: a plain read gives "rb", an existing file opened
    // for writing gives "r+b", a created file gives "wb". Any other mode leaves this null and the
    // open fails.
    const char* fileMode = nullptr;
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        fileMode = "rb";
    else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
        fileMode = "r+b";
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        fileMode = "wb";
    // A null name or an unmapped mode gives minizip a null stream, which it takes as a failed
    // open.
    if (!filename || !fileMode)
        return nullptr;
    // The stdio FILE* becomes minizip's opaque stream handle, and every callback below casts it
    // back.
    return std::fopen(static_cast<const char*>(filename), fileMode);
}

// Returns the number of bytes actually read, which is fewer than `size` at end of file or on
// error; minizip compares this count with what it asked for.
uLong ZCALLBACK ov_fread(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}

// Returns the number of bytes actually written; minizip only writes here if it opens an archive
// for writing.
uLong ZCALLBACK ov_fwrite(voidpf, voidpf stream, const void* buffer, uLong size)
{
    return static_cast<uLong>(std::fwrite(buffer, 1, size, static_cast<FILE*>(stream)));
}

// ftello gives a 64-bit offset through off_t, so archives larger than 2 GiB keep correct
// positions.
ZPOS64_T ZCALLBACK ov_tell64(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(::ftello(static_cast<FILE*>(stream)));
}

// Returns 0 on success and -1 on failure, the convention minizip expects from this callback.
long ZCALLBACK ov_fseek64(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // minizip's origins 0, 1, 2 are the system's set, current and end.
    if (origin < 0 || origin > 2)
        return -1;
    // Indexed by minizip's origin, which was range-checked just above.
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return ::fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), kOrigins[origin]) == 0 ? 0 : -1;
}

// Closes the FILE* from ov_fopen; minizip makes this call through unzClose.
int ZCALLBACK ov_fclose(voidpf, voidpf stream)
{
    return std::fclose(static_cast<FILE*>(stream));
}

// A nonzero value tells minizip that the stream has a pending error.
int ZCALLBACK ov_ferror(voidpf, voidpf stream)
{
    return std::ferror(static_cast<FILE*>(stream));
}

// An archive without entries is its end record alone, at offset 0, where
// minizip 1.1 takes the record for missing ("PK\5\6", no disks, no entries,
// an empty central directory at 0, the comment filling the rest).
bool emptyZip(const std::string& path)
{
    // The end-of-central-directory record without its comment is 22 bytes, and its last two bytes
    // hold the comment length.
    constexpr std::size_t kEndRecordBytes = 22;
    // The comment length field has 16 bits, so 65535 is the most it can state.
    constexpr std::size_t kMaxCommentBytes = 0xffff;
    // The unique_ptr closes the file on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // An unopenable file is reported as no archive, not as an empty one.
    if (!file)
        return false;
    // Reads the first 22 bytes, then seeks to the end so that ftell gives the file's size.
    unsigned char record[kEndRecordBytes];
    if (std::fread(record, 1, sizeof record, file.get()) != sizeof record || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    // ftell returns -1 on failure, and the size >= 0 test below rejects that case.
    const long size = std::ftell(file.get());
    // The signature followed by 16 zero bytes: no disks, no entries, a central directory of size 0
    // at offset 0.
    static constexpr unsigned char kEmptyEnd[20] = {'P', 'K', 5, 6};
    // Little-endian comment length: bytes 0x0A, 0x00 give 10, so the file must be exactly 32
    // bytes.
    const std::size_t comment = record[20] | (record[21] << 8);
    return size >= 0 && std::equal(std::begin(kEmptyEnd), std::end(kEmptyEnd), record) &&
           comment <= kMaxCommentBytes && static_cast<std::size_t>(size) == kEndRecordBytes + comment;
}

// Calls unzClose when a ZipPtr goes out of scope; unique_ptr never calls the deleter for a null
// handle.
struct ZipClose {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipPtr = std::unique_ptr<void, ZipClose>;

// Closes the entry open for reading on every way out that does not close it
// itself.
class OpenEntry {
public:
    // Built only after unzOpenCurrentFilePassword succeeded, so the destructor only closes an
    // entry that is open.
    explicit OpenEntry(unzFile zip) : zip_(zip) {}
    // On early returns, such as a folder or file that cannot be created or a write failure, this
    // closes the entry and ignores minizip's verdict.
    ~OpenEntry()
    {
        if (zip_)
            unzCloseCurrentFile(zip_);
    }
    // Not copyable, so the entry is closed once.
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;
    // minizip's verdict on the whole entry: UNZ_CRCERROR for damaged data.
    int close() { return unzCloseCurrentFile(std::exchange(zip_, nullptr)); }

private:
    // Null after close(), which keeps the destructor from closing the entry a second time.
    unzFile zip_;
};

// Extracts one entry at a time at minizip's current position; extractArchive decides the order,
// moves between entries and handles progress.
class Extraction {
public:
    // Borrows the zip handle and the output tree; both are declared before this object in
    // extractArchive, so they outlive it.
    Extraction(UnzipDelegate& delegate, unzFile zip, OutputTree& tree) : delegate_(delegate), zip_(zip), tree_(tree) {}

    // The entry at minizip's current position.
    int extractCurrentFile()
    {
        // Any exception from one entry, such as a std::system_error from the output tree, ends the
        // extraction as an entry failure with a message.
        try {
            return extract();
        } catch (const std::exception& e) {
            return report(kEntryFailure, e.what());
        }
    }

    // Returns `result` so that callers can write `return report(...)`; a call with kDone only
    // sends the message.
    int report(int result, const std::string& message)
    {
        delegate_.unzipErrorMessage(message);
        return result;
    }

    // Formats minizip's error code with the name of the call that failed, for example "error -103
    // with zipfile in unzReadCurrentFile".
    int zipError(const char* call, int code)
    {
        return report(kZipFailure, (boost::format("error %1% with zipfile in %2%") % code % call).str());
    }

    // The uncompressed sizes the central directory declares for all `count`
    // entries, summed; minizip is back at the first entry afterwards.
    int declaredTotal(ZPOS64_T count, std::uint64_t& total)
    {
        // Walks the central directory only and decodes no entry data; the first entry needs no
        // unzGoToNextFile call.
        for (ZPOS64_T i = 0; i < count; ++i) {
            if (i > 0)
                if (const int r = unzGoToNextFile(zip_); r != UNZ_OK)
                    return zipError("unzGoToNextFile", r);
            // Null buffers ask minizip for the numbers only, without the name, extra field or
            // comment.
            unz_file_info64 info{};
            if (const int r = unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0); r != UNZ_OK)
                return zipError("unzGetCurrentFileInfo", r);
            // Sums each entry's declared size; the total is later checked against the free space.
            total = addSizes(total, info.uncompressed_size);
        }
        // Rewinds so that the extraction loop starts at the first entry.
        if (const int r = unzGoToFirstFile(zip_); r != UNZ_OK)
            return zipError("unzGoToFirstFile", r);
        // kDone is 0, so the caller's `if (const int result = ...)` goes on.
        return kDone;
    }

private:
    // `count` is the number of path elements that were opened when the failure happened, so the
    // message names the folder that failed.
    int folderError(const PathElements& elements, std::size_t count, const std::error_code& ec)
    {
        return report(kCreateFailure, (boost::format("can't create directory '%1%', error: %2%") %
                                       tree_.fullPath(elements, count) % ec)
                                          .str());
    }

    // The per-entry work; its result, or what it throws, goes through extractCurrentFile.
    int extract()
    {
        // The name's size first: it may be longer than any buffer.
        unz_file_info64 info{};
        // The first call only learns size_filename, so the buffer below can be sized to fit any
        // name.
        if (const int r = unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0); r != UNZ_OK)
            return zipError("unzGetCurrentFileInfo", r);
        // One byte larger than the name, so minizip's terminating zero fits.
        std::vector<char> rawName(info.size_filename + 1, '\0');
        // The second call fills the name; `info` is read again with the same values.
        if (const int r = unzGetCurrentFileInfo64(zip_, &info, rawName.data(), static_cast<uLong>(rawName.size()),
                                                  nullptr, 0, nullptr, 0);
            r != UNZ_OK)
            return zipError("unzGetCurrentFileInfo", r);
        // Builds the name from exactly size_filename bytes, so a zero byte inside the name does
        // not cut it short.
        const std::string name = zipEntryName(std::string(rawName.data(), info.size_filename), info.flag);
        // A trailing '/' or '\\' marks a folder entry, and only that one character is removed
        // before checking the name.
        const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
        // A name that safeElements rejects extracts nothing and ends the whole extraction with
        // kEntryFailure.
        const auto elements = safeElements(folder ? name.substr(0, name.size() - 1) : name, folder);
        if (!elements)
            return report(kEntryFailure, unsafeNameMessage(name));
        // Filled by openFolder and createFile when they fail.
        std::error_code ec;
        // Receives the count of elements reached when openFolder fails.
        std::size_t failedCount = 0;
        // A folder entry only creates or opens its folders; it has no data to read.
        if (folder) {
            if (!tree_.openFolder(*elements, elements->size(), ec, failedCount))
                return folderError(*elements, failedCount, ec);
            return kDone;
        }
        // The upper half of the external attributes: the Unix mode.
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        // Opened before the output folders are touched; a null password means no decryption.
        if (const int r = unzOpenCurrentFilePassword(zip_, nullptr); r != UNZ_OK)
            return zipError("unzOpenCurrentFilePassword", r);
        // A link entry too becomes an ordinary file, holding its target's text.
        OpenEntry entry(zip_);
        // Opens every element except the last, the entry's parent folder.
        const UniqueFd parent = tree_.openFolder(*elements, elements->size() - 1, ec, failedCount);
        if (!parent)
            return folderError(*elements, failedCount, ec);
        // The last element is the file's name inside that parent folder.
        UniqueFd file = OutputTree::createFile(parent.get(), elements->back(), ec);
        if (!file)
            return report(kCreateFailure, (boost::format("can't create file '%1%'") %
                                           tree_.fullPath(*elements, elements->size()))
                                              .str());
        // Copy buffer of kCopyBytes, reused for every read of this entry.
        std::vector<char> buffer(kCopyBytes, '\0');
        // Counts the bytes against the declared uncompressed size, so data that is too long fails
        // at once and data that is too short fails after the loop.
        EntryBytes bytes(info.uncompressed_size);
        // Write offset into the output file; each chunk goes at the end of the previous one.
        off_t written = 0;
        while (true) {
            // Returns the bytes decompressed, 0 at the end of the entry, or a negative minizip
            // error.
            const int read = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (read < 0)
                return zipError("unzReadCurrentFile", read);
            if (read == 0)
                break;
            if (!bytes.take(static_cast<std::size_t>(read)))
                return report(kZipFailure, bytes.mismatchMessage(name));
            if (!writeAll(file.get(), buffer.data(), static_cast<std::size_t>(read), written))
                return report(kWriteFailure, "error in writing extracted file");
            // Advances the offset after each successful write, for example 8192 after the first
            // full buffer.
            written += read;
        }
        // Fewer bytes than declared, such as 100 of 120, fails as damaged data.
        if (!bytes.complete())
            return report(kZipFailure, bytes.mismatchMessage(name));
        // Closing checks the CRC only after all data was read; UNZ_CRCERROR becomes kZipFailure.
        if (const int r = entry.close(); r != UNZ_OK)
            return zipError("unzCloseCurrentFile", r);
        // A mode that cannot be applied is reported, but the entry still counts as extracted.
        if (::fchmod(file.get(), fileMode(mode)) != 0)
            report(kDone, (boost::format("permissions error: %1%") %
                           std::error_code(errno, std::system_category()).message())
                              .str());
        // A failed close of a written file fails as a write error, like a failed write.
        if (!file.close())
            return report(kWriteFailure, "error in writing extracted file");
        // Reached after the data was copied, the sizes matched and the file was closed.
        return kDone;
    }

    // Receives every error message this class reports.
    UnzipDelegate& delegate_;
    // Borrowed minizip handle, positioned by extractArchive.
    const unzFile zip_;
    // Borrowed output tree; it creates the folders and files below the output folder.
    OutputTree& tree_;
};

// The work of start; what it throws is reported there.
int extractArchive(UnzipDelegate& delegate, const std::string& archivePath, const std::string& outputFolder)
{
    // minizip calls these stdio functions for every access to the archive file.
    zlib_filefunc64_def functions{};
    functions.zopen64_file = ov_fopen;
    functions.zread_file = ov_fread;
    functions.zwrite_file = ov_fwrite;
    functions.ztell64_file = ov_tell64;
    functions.zseek64_file = ov_fseek64;
    functions.zclose_file = ov_fclose;
    functions.zerror_file = ov_ferror;
    // No shared state: each callback gets everything it needs from its stream argument.
    functions.opaque = nullptr;
    // Opening reads the central directory. The handle is closed by ZipPtr.
    const ZipPtr zip(unzOpen2_64(archivePath.c_str(), &functions));
    // An archive that minizip cannot open is still a success when it is the bare empty end record,
    // and kNoArchive otherwise, without a message.
    if (!zip)
        return emptyZip(archivePath) ? kDone : kNoArchive;
    // number_entry comes from the end record.
    unz_global_info64 global{};
    if (const int r = unzGetGlobalInfo64(zip.get(), &global); r != UNZ_OK) {
        delegate.unzipErrorMessage((boost::format("error %1% with zipfile in unzGetGlobalInfo") % r).str());
        return kZipFailure;
    }
    // The loop below runs once for each entry counted here.
    const ZPOS64_T count = global.number_entry;
    // An archive without entries returns before the output tree is made.
    if (count == 0)
        return kDone;
    // Made only after the archive was opened, so a file that is no zip archive never touches the
    // output folder.
    std::unique_ptr<OutputTree> tree;
    try {
        // A failure to open the output folder is reported with its error code.
        tree = std::make_unique<OutputTree>(outputFolder);
    } catch (const std::system_error& e) {
        delegate.unzipErrorMessage(
            (boost::format("can't create directory '%1%', error: %2%") % outputFolder % e.code()).str());
        return kCreateFailure;
    }
    // One extraction object serves every entry of this archive.
    Extraction extraction(delegate, zip.get(), *tree);
    // Set by declaredTotal before any entry is written.
    std::uint64_t declared = 0;
    // Also leaves minizip at the first entry for the loop below.
    if (const int result = extraction.declaredTotal(count, declared))
        return result;
    // Checked before the first entry is written, so a shortage leaves nothing written.
    if (const auto shortage = spaceShortage(outputFolder, declared))
        return extraction.report(kWriteFailure, *shortage);
    // `i` is incremented inside the loop, after progress and the interrupt check.
    for (ZPOS64_T i = 0; i < count;) {
        // The first failing entry ends the whole extraction.
        if (const int result = extraction.extractCurrentFile())
            return result;
        // Reported before `i` counts the finished entry: with 4 entries this gives 0, 25, 50 and
        // 75, then 100 at the end.
        delegate.unzipProgress(static_cast<double>(i) * 100.0 / static_cast<double>(count));
        // Checked after each entry, so a stop leaves only whole files written.
        if (delegate.unzipCheckInterrupt())
            return kInterrupted;
        // Counts the entry that was just finished.
        ++i;
        // Moves on only while entries remain; after the last one minizip is not asked to move.
        if (i < count) {
            // A failed move ends the extraction as kZipFailure.
            if (const int r = unzGoToNextFile(zip.get()); r != UNZ_OK)
                return extraction.zipError("unzGoToNextFile", r);
        } else {
            // Reaches 100 only when every entry was extracted.
            delegate.unzipProgress(100.0);
        }
    }
    // Every entry was extracted without a failure.
    return kDone;
}

} // namespace

// Runs on the caller's thread and returns only after the archive is done or a failure ends it.
int Unzip::start(UnzipDelegate& delegate, const std::string& archivePath, const std::string& outputFolder)
{
    // Entry failures are caught per entry; this catches what extractArchive throws outside them,
    // such as std::bad_alloc.
    try {
        // The result codes come from extractArchive unchanged.
        return extractArchive(delegate, archivePath, outputFolder);
    } catch (const std::exception& e) {
        // The exception's text is the one message for this failure.
        delegate.unzipErrorMessage(e.what());
        // An exception here gives the same code as an unsafe entry name.
        return kEntryFailure;
    }
}

} // namespace orvane::minizipcxx
