#pragma once
// orvane::archive::openParallelSource: the entries of a solid 7z archive
// whose LZMA2 block holds independent parts (dictionary resets), unpacked on
// several threads at once; every entry's CRC is checked.
#include "entry_source.h"

#include <cstddef>
#include <memory>
#include <string>

namespace orvane::archive {

// A source when the archive has that shape, `threads` is at least 2 and
// everything the parallel reading needs could be set up; otherwise null,
// before anything is written, and libarchive's reader takes the archive.
// The spool lives in the output folder, nameless. `count` gets the number
// of entries.
std::unique_ptr<EntrySource> openParallelSource(int archiveFd, const std::string& outputFolder, unsigned threads,
                                                std::size_t& count);

// The CPUs this process may run on (at least 1).
unsigned usableCpus();

} // namespace orvane::archive
