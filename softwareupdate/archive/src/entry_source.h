#pragma once
// orvane::archive::EntrySource: the entries of a 7z archive one after the
// other, with their data in pieces, whichever reader unpacks them; the
// extraction (names, folders, files, links, modes, progress) is the same
// for every source.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::archive {

enum class ReadStatus { Ok, End, DataError, CrcError, WriteError };

struct EntryHeader {
    std::string name;           // UTF-8
    mode_t type = 0;            // S_IFDIR, S_IFLNK, anything else is a file
    unsigned permissions = 0;   // 07777 bits; 0666 when the entry has no Unix mode
    std::string linkTarget;     // for S_IFLNK
    std::uint64_t size = 0;     // of its data, as the headers declare it
};

class EntrySource {
public:
    virtual ~EntrySource() = default;
    // Ok with the next entry's header, End after the last one.
    virtual ReadStatus nextEntry(EntryHeader& header) = 0;
    // Ok with the next piece of the current entry's data at `offset`, End
    // after its last piece. Throws std::bad_alloc without memory.
    virtual ReadStatus nextData(const char*& data, std::size_t& size, off_t& offset) = 0;
};

} // namespace orvane::archive
