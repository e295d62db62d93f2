// orvane::archive::readSolidLzma2Archive: the signature header, the
// LZMA-packed header, streams and files info of a 7z archive. Every count
// and size is bounded by the bytes that hold it and by the file's size; the
// packed header is unpacked once (no nesting).
#include "sevenzip_headers.h"

#include "orvane/encoding.h"

#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace orvane::archive {
namespace {

constexpr unsigned char kSignature[6] = {'7', 'z', 0xbc, 0xaf, 0x27, 0x1c};
// The signature header always takes 32 bytes, and the offsets stored in it count from its end.
constexpr std::size_t kSignatureHeaderBytes = 32;
// Headers of an update archive are a few hundred KiB; a larger one is no
// archive this reader takes on.
constexpr std::uint64_t kMaxHeaderBytes = 64u << 20;
// kMaxEntries caps the file count and any "all defined" vector, which is not limited by the bytes
// remaining.
constexpr std::uint64_t kMaxEntries = 1u << 20;

// Property ids as they appear among the header's variable-length numbers; each parser reads them
// in a fixed order.
enum Property : std::uint64_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0a,
    kFolder = 0x0b,
    kCodersUnpackSize = 0x0c,
    kNumUnpackStream = 0x0d,
    kEmptyStream = 0x0e,
    kEmptyFile = 0x0f,
    kAnti = 0x10,
    kName = 0x11,
    kWinAttributes = 0x15,
    kEncodedHeader = 0x17,
};

// Coder ids are compared byte for byte with Folder::coder.
const std::string kLzma2Coder("\x21", 1);
const std::string kLzmaCoder("\x03\x01\x01", 3);

constexpr std::uint32_t kAttributeFolder = 0x10;
// When this bit is set, the upper 16 bits of the attributes hold a Unix mode; makeEntries declines
// any entry without it.
constexpr std::uint32_t kAttributeUnixExtension = 0x8000;

// Thrown for anything this reader does not take: caught at the top.
struct Declined {};

// Declined is caught only in readSolidLzma2Archive, which turns every decline into nullopt.
[[noreturn]] void decline()
{
    throw Declined{};
}

// A cursor over a buffer it does not own; each read that would pass size_ declines instead of
// reading out of range.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - position_; }

    unsigned char byte()
    {
        if (position_ >= size_)
            decline();
        return data_[position_++];
    }

    const unsigned char* take(std::uint64_t count)
    {
        // The 64-bit count is compared with remaining() before it is narrowed to size_t, so a huge
        // count cannot wrap.
        if (count > remaining())
            decline();
        const unsigned char* at = data_ + position_;
        position_ += static_cast<std::size_t>(count);
        return at;
    }

    std::uint32_t uint32()
    {
        const unsigned char* at = take(4);
        // Little-endian.
        return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
               static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    }

    // The format's variable-length number: the first byte's leading ones
    // say how many bytes follow.
    std::uint64_t number()
    {
        // For example, a first byte of 0x85 has its top bit set, so one byte b follows as the low
        // byte. The next mask bit, 0x40, is clear, so the result is b | (0x85 & 0x3f) << 8; with b
        // = 0x10 that is 0x0510. A first byte of 0xff reads 8 more bytes, and its own bits are not
        // used.
        const unsigned char first = byte();
        std::uint64_t value = 0;
        unsigned char mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0)
                return value | (static_cast<std::uint64_t>(first & (mask - 1u)) << (8 * i));
            value |= static_cast<std::uint64_t>(byte()) << (8 * i);
            mask = static_cast<unsigned char>(mask >> 1);
        }
        return value;
    }

    // A count of items that each take at least one more byte.
    std::uint64_t count()
    {
        const std::uint64_t value = number();
        // Each item takes at least one byte, so a count larger than the remaining bytes cannot be
        // real. This check bounds the vectors built from it.
        if (value > remaining())
            decline();
        return value;
    }

    void expect(std::uint64_t property)
    {
        if (number() != property)
            decline();
    }

    std::vector<bool> bits(std::uint64_t count)
    {
        // Bits are packed most significant first and need ceil(count/8) bytes. For a count of 10,
        // two bytes are read, and items 8 and 9 come from the top two bits of the second byte.
        if ((count + 7) / 8 > remaining())
            decline();
        std::vector<bool> values(static_cast<std::size_t>(count));
        unsigned char current = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i % 8 == 0)
                current = byte();
            values[i] = (current & (0x80u >> (i % 8))) != 0;
        }
        return values;
    }

    // An "all defined" byte, else a bit per item.
    std::vector<bool> definedBits(std::uint64_t count)
    {
        if (byte() != 0) {
            // No bit bytes follow the "all defined" byte, so the remaining length cannot bound the
            // count; kMaxEntries does.
            if (count > kMaxEntries)
                decline();
            return std::vector<bool>(static_cast<std::size_t>(count), true);
        }
        return bits(count);
    }

    std::vector<std::optional<std::uint32_t>> digests(std::uint64_t count)
    {
        const std::vector<bool> defined = definedBits(count);
        std::vector<std::optional<std::uint32_t>> values(defined.size());
        for (std::size_t i = 0; i < defined.size(); ++i)
            if (defined[i])
                values[i] = uint32();
        return values;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

std::uint64_t readUint64(const unsigned char* at)
{
    std::uint64_t value = 0;
    // Little-endian: the loop starts at the highest byte and shifts each earlier byte in below it.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

std::uint32_t crcOf(const unsigned char* data, std::size_t size)
{
    // The CRC-32 of the whole buffer. Callers pass either 20 bytes or a buffer of at most
    // kMaxHeaderBytes, which fits uInt.
    return static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), data, static_cast<uInt>(size)));
}

void readExactly(int fd, std::uint64_t offset, unsigned char* into, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        // pread may return fewer bytes than asked, so the loop continues from where it stopped.
        // End of file (0) or an error declines.
        if (got <= 0)
            decline();
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
}

// One folder of one coder, one packed stream and one unpacked stream: the
// only kind this reader takes.
struct Folder {
    std::string coder;
    std::string properties;
    std::uint64_t unpackSize = 0;
    std::optional<std::uint32_t> crc;
};

// sizes and crcs have one element per substream, at matching indexes; readStreamsInfo makes sure
// each has at least one element.
struct StreamsInfo {
    std::uint64_t packPosition = 0;
    std::uint64_t packSize = 0;
    std::optional<Folder> folder;
    std::vector<std::uint64_t> sizes;
    std::vector<std::optional<std::uint32_t>> crcs;
};

void readPackInfo(ByteReader& in, StreamsInfo& info)
{
    // packPosition counts from the end of the signature header. Exactly one pack stream is
    // accepted, and its optional CRC is read only to skip past it.
    info.packPosition = in.number();
    if (in.number() != 1)
        decline();
    in.expect(kSize);
    info.packSize = in.number();
    std::uint64_t property = in.number();
    if (property == kCrc) {
        in.digests(1);
        property = in.number();
    }
    if (property != kEnd)
        decline();
}

void readUnpackInfo(ByteReader& in, StreamsInfo& info)
{
    in.expect(kFolder);
    // Exactly one folder, stored inline (external byte 0), with exactly one coder.
    if (in.number() != 1 || in.byte() != 0)
        decline();
    Folder folder;
    if (in.number() != 1)
        decline();
    const unsigned char flags = in.byte();
    // Complex coders (several streams) and alternative methods: not ours.
    if (flags & 0xd0)
        decline();
    // The low four flag bits give the length of the coder id; flag 0x20 says that a
    // length-prefixed properties blob follows.
    const unsigned char* id = in.take(flags & 0x0f);
    folder.coder.assign(reinterpret_cast<const char*>(id), flags & 0x0f);
    if (flags & 0x20) {
        const std::uint64_t size = in.count();
        folder.properties.assign(reinterpret_cast<const char*>(in.take(size)), static_cast<std::size_t>(size));
    }
    in.expect(kCodersUnpackSize);
    folder.unpackSize = in.number();
    std::uint64_t property = in.number();
    if (property == kCrc) {
        folder.crc = in.digests(1).front();
        property = in.number();
    }
    if (property != kEnd)
        decline();
    info.folder = folder;
}

void readSubStreamsInfo(ByteReader& in, StreamsInfo& info)
{
    if (!info.folder)
        decline();
    std::uint64_t streams = 1;
    std::uint64_t property = in.number();
    if (property == kNumUnpackStream) {
        streams = in.number();
        property = in.number();
    }
    // The stream count is checked against the remaining bytes because streams-1 sizes must follow.
    if (streams == 0 || streams - 1 > in.remaining())
        decline();
    // Only streams-1 sizes are stored, and the last one is whatever is left of the folder. For
    // example, unpackSize 100 with stored sizes 30 and 50 gives a last size of 20. Any size larger
    // than what is left declines, so the subtraction cannot wrap.
    std::uint64_t left = info.folder->unpackSize;
    if (property == kSize) {
        for (std::uint64_t i = 0; i + 1 < streams; ++i) {
            const std::uint64_t size = in.number();
            if (size > left)
                decline();
            info.sizes.push_back(size);
            left -= size;
        }
        property = in.number();
    } else if (streams != 1) {
        decline();
    }
    info.sizes.push_back(left);
    // A single stream takes the folder's CRC. Otherwise, either a digest list covers every stream
    // or every CRC stays unknown.
    if (streams == 1 && info.folder->crc) {
        info.crcs.push_back(info.folder->crc);
    } else if (property == kCrc) {
        info.crcs = in.digests(streams);
        property = in.number();
    } else {
        info.crcs.resize(static_cast<std::size_t>(streams));
    }
    if (property != kEnd)
        decline();
}

StreamsInfo readStreamsInfo(ByteReader& in)
{
    StreamsInfo info;
    // The optional sections are accepted only in this order, each at most once.
    std::uint64_t property = in.number();
    if (property == kPackInfo) {
        readPackInfo(in, info);
        property = in.number();
    }
    if (property == kUnpackInfo) {
        readUnpackInfo(in, info);
        property = in.number();
    }
    if (property == kSubStreamsInfo) {
        readSubStreamsInfo(in, info);
        property = in.number();
    }
    if (property != kEnd || !info.folder)
        decline();
    // Without a substreams section, the whole folder counts as one stream with the folder's CRC.
    if (info.sizes.empty()) {
        info.sizes.push_back(info.folder->unpackSize);
        info.crcs.push_back(info.folder->crc);
    }
    return info;
}

// The packed header, unpacked through liblzma's raw decoder. The dictionary
// never needs to be larger than the output.
std::vector<unsigned char> unpackHeader(int fd, std::uint64_t fileSize, const StreamsInfo& info)
{
    const Folder& folder = *info.folder;
    lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (folder.coder == kLzmaCoder)
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (folder.coder == kLzma2Coder)
        filters[0].id = LZMA_FILTER_LZMA2;
    else
        decline();
    // packOffset counts from the start of the file. std::min makes the remaining room 0 when
    // packOffset lies beyond the file, so no subtraction can wrap.
    const std::uint64_t packOffset = kSignatureHeaderBytes + info.packPosition;
    if (folder.unpackSize == 0 || folder.unpackSize > kMaxHeaderBytes || info.packSize > kMaxHeaderBytes ||
        info.packPosition > fileSize || info.packSize > fileSize - std::min(fileSize, packOffset))
        decline();
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(folder.properties.data()),
                               folder.properties.size()) != LZMA_OK)
        decline();
    // The options that lzma_properties_decode allocates are freed on every path, including each
    // decline after this point.
    const std::unique_ptr<void, decltype(&std::free)> options(filters[0].options, &std::free);
    auto* lzmaOptions = static_cast<lzma_options_lzma*>(filters[0].options);
    // For example, a stored dictionary of 64 MiB for a 300 KiB header is cut to 300 KiB. It is
    // never set below LZMA_DICT_SIZE_MIN.
    lzmaOptions->dict_size = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(LZMA_DICT_SIZE_MIN, std::min<std::uint64_t>(lzmaOptions->dict_size, folder.unpackSize)));

    std::vector<unsigned char> packed(static_cast<std::size_t>(info.packSize));
    readExactly(fd, packOffset, packed.data(), packed.size());
    std::vector<unsigned char> header(static_cast<std::size_t>(folder.unpackSize));
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        lzma_end(&stream);
        decline();
    }
    stream.next_in = packed.data();
    stream.avail_in = packed.size();
    stream.next_out = header.data();
    stream.avail_out = header.size();
    // The call is made once, with all the input and an output buffer of exactly the declared size.
    // The header counts as read only when that buffer is completely filled.
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const bool full = stream.avail_out == 0;
    lzma_end(&stream);
    if (!full || (result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR))
        decline();
    if (folder.crc && crcOf(header.data(), header.size()) != *folder.crc)
        decline();
    return header;
}

// emptyStream has one flag per file; emptyFile has one flag per file without data, in the same
// order.
struct FilesInfo {
    std::vector<std::string> names;
    std::vector<bool> emptyStream;
    std::vector<bool> emptyFile;
    std::vector<std::optional<std::uint32_t>> attributes;
};

std::vector<std::string> readNames(ByteReader& in, std::uint64_t count, std::uint64_t size)
{
    // The external byte must be 0. After it come size-1 bytes of UTF-16LE names, each ending in a
    // zero unit, and every byte must be used.
    if (size == 0 || in.byte() != 0)
        decline();
    ByteReader names(in.take(size - 1), static_cast<std::size_t>(size - 1));
    std::vector<std::string> result;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::u16string name;
        while (true) {
            const unsigned char low = names.byte();
            // Two bytes make one UTF-16 unit, low byte first.
            const char16_t unit = static_cast<char16_t>(low | names.byte() << 8);
            if (unit == 0)
                break;
            name.push_back(unit);
        }
        // Only names that convert both ways: libarchive decides the others.
        std::string utf8 = orvane::experimental::utf16_to_utf8(name);
        // A name must come back unchanged from UTF-8 to UTF-16, otherwise the archive is declined.
        if (orvane::experimental::utf8_to_utf16(utf8) != name)
            decline();
        result.push_back(std::move(utf8));
    }
    if (names.remaining() != 0)
        decline();
    return result;
}

FilesInfo readFilesInfo(ByteReader& in)
{
    FilesInfo files;
    const std::uint64_t count = in.count();
    if (count > kMaxEntries)
        decline();
    std::size_t emptyStreams = 0;
    while (true) {
        const std::uint64_t property = in.number();
        if (property == kEnd)
            break;
        const std::uint64_t size = in.number();
        if (size > in.remaining())
            decline();
        // Each property is parsed inside its own sized body, so unknown properties are skipped by
        // their length and no parser can read past its own property.
        ByteReader body(in.take(size), static_cast<std::size_t>(size));
        switch (property) {
        case kEmptyStream:
            files.emptyStream = body.bits(count);
            // kEmptyFile and kAnti have one bit per file without data, so they use this count. If
            // kEmptyStream has not appeared yet, the count is 0.
            emptyStreams = static_cast<std::size_t>(std::count(files.emptyStream.begin(), files.emptyStream.end(), true));
            break;
        case kEmptyFile:
            files.emptyFile = body.bits(emptyStreams);
            break;
        case kAnti:
            for (bool anti : body.bits(emptyStreams))
                if (anti)
                    decline();
            break;
        case kName:
            files.names = readNames(body, count, size);
            break;
        case kWinAttributes: {
            const std::vector<bool> defined = body.definedBits(count);
            // The attribute words must be stored inline (external byte 0).
            if (body.byte() != 0)
                decline();
            files.attributes.resize(defined.size());
            for (std::size_t i = 0; i < defined.size(); ++i)
                if (defined[i])
                    files.attributes[i] = body.uint32();
            break;
        }
        default:
            // Times and padding: not restored by the extractor.
            break;
        }
    }
    // Every file needs a name and an attributes entry.
    if (files.names.size() != count || files.attributes.size() != count)
        decline();
    // If kEmptyStream is missing, every file has data; if kEmptyFile is missing, no file without
    // data is an empty file.
    files.emptyStream.resize(static_cast<std::size_t>(count), false);
    files.emptyFile.resize(emptyStreams, false);
    return files;
}

// Entries from files and streams info; only folders, files and links with
// a Unix mode, each with the data its kind needs.
std::vector<SevenZipEntry> makeEntries(const FilesInfo& files, const StreamsInfo& streams)
{
    std::vector<SevenZipEntry> entries;
    // stream advances only for entries with data, and offset is the running sum of their sizes.
    // For example, a 10-byte file, a folder and a 5-byte file get offsets 0, none and 10.
    std::size_t stream = 0;
    std::size_t emptyIndex = 0;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < files.names.size(); ++i) {
        SevenZipEntry entry;
        entry.name = files.names[i];
        if (!files.attributes[i] || !(*files.attributes[i] & kAttributeUnixExtension))
            decline();
        const std::uint32_t attributes = *files.attributes[i];
        // For example, attributes 0x81A48000 give mode 0x81A4 (octal 0100644), which is a regular
        // file with permissions 0644.
        const unsigned mode = attributes >> 16;
        entry.permissions = mode & 07777u;
        const bool hasData = !files.emptyStream[i];
        // emptyIndex advances only for entries without data, following the order of the emptyFile
        // bits.
        const bool emptyFile = !hasData && files.emptyFile[emptyIndex++];
        // A folder must have no data and no empty-file mark. A regular file must either have data
        // or be marked as an empty file, and must not carry the folder attribute. A link must have
        // data, which holds its target.
        switch (mode & S_IFMT) {
        case S_IFDIR:
            if (hasData || emptyFile)
                decline();
            entry.kind = SevenZipEntry::Kind::Folder;
            break;
        case S_IFREG:
            if ((attributes & kAttributeFolder) || (!hasData && !emptyFile))
                decline();
            entry.kind = SevenZipEntry::Kind::File;
            break;
        case S_IFLNK:
            if (!hasData)
                decline();
            entry.kind = SevenZipEntry::Kind::Link;
            break;
        default:
            decline();
        }
        if (hasData) {
            if (stream >= streams.sizes.size())
                decline();
            entry.offset = offset;
            entry.size = streams.sizes[stream];
            entry.crc = streams.crcs[stream];
            offset += entry.size;
            ++stream;
        }
        entries.push_back(std::move(entry));
    }
    // Each substream must belong to exactly one entry.
    if (stream != streams.sizes.size())
        decline();
    return entries;
}

SolidLzma2Archive readArchive(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kSignatureHeaderBytes))
        decline();
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    unsigned char signature[kSignatureHeaderBytes];
    readExactly(fd, 0, signature, sizeof signature);
    // Bytes 12 to 31 hold the next-header offset, size and CRC, and they are protected by the CRC
    // stored at byte 8.
    if (std::memcmp(signature, kSignature, sizeof kSignature) != 0 || signature[6] != 0 ||
        crcOf(signature + 12, 20) != ByteReader(signature + 8, 4).uint32())
        decline();
    const std::uint64_t nextOffset = readUint64(signature + 12);
    const std::uint64_t nextSize = readUint64(signature + 20);
    const std::uint32_t nextCrc = ByteReader(signature + 28, 4).uint32();
    const std::uint64_t room = fileSize - kSignatureHeaderBytes;
    // The comparisons run in this order so that none of them can overflow: the offset is checked
    // against room first, and only then is the size checked against room minus the offset.
    if (nextSize == 0 || nextSize > kMaxHeaderBytes || nextOffset > room || nextSize > room - nextOffset)
        decline();
    std::vector<unsigned char> header(static_cast<std::size_t>(nextSize));
    readExactly(fd, kSignatureHeaderBytes + nextOffset, header.data(), header.size());
    if (crcOf(header.data(), header.size()) != nextCrc)
        decline();

    {
        ByteReader in(header.data(), header.size());
        // An encoded header describes where the packed real header lies. Its bytes replace the
        // buffer, and the next reader starts over on them. That reader expects kHeader, so a
        // second level of encoding is declined.
        if (in.number() == kEncodedHeader) {
            const StreamsInfo packed = readStreamsInfo(in);
            header = unpackHeader(fd, fileSize, packed);
        }
    }
    ByteReader in(header.data(), header.size());
    in.expect(kHeader);
    std::uint64_t property = in.number();
    if (property != kMainStreamsInfo)
        decline();
    const StreamsInfo streams = readStreamsInfo(in);
    in.expect(kFilesInfo);
    const FilesInfo files = readFilesInfo(in);
    in.expect(kEnd);

    const Folder& folder = *streams.folder;
    SolidLzma2Archive archive;
    archive.packOffset = kSignatureHeaderBytes + streams.packPosition;
    archive.packSize = streams.packSize;
    archive.unpackSize = folder.unpackSize;
    // This uses the same overflow-safe order as the check on the next header.
    if (streams.packPosition > room || streams.packSize > room - streams.packPosition)
        decline();
    // LZMA2's one property byte: the dictionary size, 2 or 3 times a power
    // of two.
    if (folder.coder != kLzma2Coder || folder.properties.size() != 1)
        decline();
    const unsigned bits = static_cast<unsigned char>(folder.properties[0]);
    if (bits > 40)
        decline();
    // For example, 18 gives 2 << 20 (2 MiB) and 19 gives 3 << 20 (3 MiB). 40 stands for the
    // largest 32-bit size, which is above kMaxPartDictionaryBytes.
    const std::uint64_t dictionary = bits == 40 ? 0xffffffffull : (2ull | (bits & 1u)) << (bits / 2 + 11);
    if (dictionary > kMaxPartDictionaryBytes)
        decline();
    archive.dictionarySize = static_cast<std::uint32_t>(dictionary);
    archive.entries = makeEntries(files, streams);
    return archive;
}

} // namespace

std::optional<SolidLzma2Archive> readSolidLzma2Archive(int fd)
{
    try {
        // Only Declined becomes nullopt; any other exception, such as a failed allocation, passes
        // to the caller.
        return readArchive(fd);
    } catch (const Declined&) {
        return std::nullopt;
    }
}

} // namespace orvane::archive
