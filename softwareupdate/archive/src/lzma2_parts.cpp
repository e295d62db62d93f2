// orvane::archive::findLzma2Parts: reads each chunk's header (a control
// byte, sizes, maybe a property byte) and skips its data.
#include "lzma2_parts.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace orvane::archive {
namespace {

constexpr unsigned char kStoredResetDictionary = 0x01;
constexpr unsigned char kStored = 0x02;
constexpr unsigned char kPackedFirst = 0x80;
// Packed chunks from here on reset the dictionary and set new properties.
constexpr unsigned char kPackedResetAll = 0xe0;
constexpr unsigned char kPackedNewProperties = 0xc0;
// A packed chunk that sets properties has the longest header: control byte, two bytes of unpacked
// size, two of packed size and one property byte.
constexpr std::size_t kLongestChunkHeader = 6;

unsigned bigEndian16(const unsigned char* at)
{
    return static_cast<unsigned>(at[0]) << 8 | at[1];
}

} // namespace

std::vector<Lzma2Part> findLzma2Parts(int fd, std::uint64_t packOffset, std::uint64_t packSize,
                                      std::uint64_t unpackSize)
{
    std::vector<Lzma2Part> parts;
    std::uint64_t position = 0;
    std::uint64_t unpacked = 0;
    // A part that starts with a stored chunk gets its properties from the
    // next packed chunk; when that chunk does not set them, the part goes on
    // from the one before.
    bool propertiesPending = false;
    // Closes the last part at the current position, so its sizes cover everything up to here, then
    // opens a new part that starts at this chunk.
    const auto startPart = [&] {
        if (!parts.empty()) {
            parts.back().packSize = position - (parts.back().packOffset - packOffset);
            parts.back().unpackSize = unpacked - parts.back().unpackOffset;
        }
        parts.push_back({packOffset + position, 0, unpacked, 0});
    };
    while (true) {
        // Running out of data before the end-mark byte means the stream is cut short.
        if (position >= packSize)
            return {};
        unsigned char header[kLongestChunkHeader] = {};
        // Near the stream's end fewer than six bytes are read; the zeroed rest is caught by the
        // headerSize > wanted check below.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kLongestChunkHeader, packSize - position));
        if (::pread(fd, header, wanted, static_cast<off_t>(packOffset + position)) != static_cast<ssize_t>(wanted))
            return {};
        const unsigned char control = header[0];
        if (control == kLzma2EndOfStream)
            break;
        std::uint64_t headerSize = 0;
        std::uint64_t dataSize = 0;
        std::uint64_t chunkUnpacked = 0;
        if (control == kStoredResetDictionary || control == kStored) {
            headerSize = 3;
            // Stored data follows its header unchanged, so its packed and unpacked sizes are
            // equal: size bytes 00 ff give 256 bytes.
            dataSize = chunkUnpacked = bigEndian16(header + 1) + 1u;
            if (control == kStoredResetDictionary) {
                startPart();
                propertiesPending = true;
            } else if (parts.empty()) {
                return {};
            }
        } else if (control >= kPackedFirst) {
            headerSize = control >= kPackedNewProperties ? 6 : 5;
            // The low five bits of the control byte are bits 16 to 20 of the size minus one:
            // control 0xe1 with bytes 00 00 gives 65537.
            chunkUnpacked = (static_cast<std::uint64_t>(control & 0x1f) << 16 | bigEndian16(header + 1)) + 1;
            dataSize = bigEndian16(header + 3) + 1u;
            if (control >= kPackedResetAll) {
                startPart();
            } else if (parts.empty()) {
                return {};
            } else if (propertiesPending && control < kPackedNewProperties && parts.size() > 1) {
                // A stored chunk started this part, but the packed chunk after it keeps the old
                // properties, so the part folds into the one before; that part becomes the last
                // again and its sizes are set anew from the position. The first part has nothing
                // to fold into and stays.
                parts.pop_back();
            }
            propertiesPending = false;
        } else {
            return {};
        }
        // Subtraction instead of addition keeps these checks free of overflow; headerSize is
        // tested first, so packSize - position - headerSize cannot go below zero.
        if (headerSize > wanted || dataSize > packSize - position - headerSize ||
            chunkUnpacked > unpackSize - unpacked)
            return {};
        position += headerSize + dataSize;
        unpacked += chunkUnpacked;
    }
    if (parts.empty() || unpacked != unpackSize)
        return {};
    parts.back().packSize = position - (parts.back().packOffset - packOffset);
    parts.back().unpackSize = unpacked - parts.back().unpackOffset;
    return parts;
}

} // namespace orvane::archive
