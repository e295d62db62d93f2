#pragma once
// orvane::archive::readSolidLzma2Archive: our own reader of a 7z archive's
// headers, for the one shape the parallel extraction handles: one solid
// block packed by a single LZMA2 coder, entries that are folders, files and
// links with Unix modes. Anything else, and anything damaged, gives nothing:
// libarchive's reader then handles the archive and reports what is wrong.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::archive {

struct SevenZipEntry {
    enum class Kind { Folder, File, Link };
    std::string name;                   // UTF-8, as stored (not yet checked)
    Kind kind = Kind::File;
    unsigned permissions = 0;           // the Unix mode's 07777 bits
    std::uint64_t offset = 0;           // of its data in the unpacked block
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc;
};

struct SolidLzma2Archive {
    std::uint64_t packOffset = 0;       // of the packed block, from the file's start
    std::uint64_t packSize = 0;
    std::uint64_t unpackSize = 0;
    std::uint32_t dictionarySize = 0;   // from the coder's property byte
    std::vector<SevenZipEntry> entries; // in archive order
};

// Largest dictionary the parallel extraction takes on (each thread holds
// one); archives packed with more go to libarchive.
constexpr std::uint32_t kMaxPartDictionaryBytes = 256u << 20;

std::optional<SolidLzma2Archive> readSolidLzma2Archive(int fd);

} // namespace orvane::archive
