#pragma once
// orvane::archive::openParallelSource: the entries of a solid 7z archive
// whose LZMA2 block holds independent parts (dictionary resets), unpacked on
// several threads at once; every entry's CRC is checked.
#include "entry_source.h"
#include "sevenzip_headers.h"

#include <cstddef>
#include <memory>
#include <string>

namespace orvane::archive {

// A source of `archive` (its headers as readSolidLzma2Archive read them)
// when its block has independent parts, `threads` is at least 2 and
// everything the parallel reading needs could be set up; otherwise null,
// before anything is written, and libarchive's reader takes the archive.
// The spool lives in the output folder, nameless.
std::unique_ptr<EntrySource> openParallelSource(int archiveFd, SolidLzma2Archive archive,
                                                const std::string& outputFolder, unsigned threads);

// The CPUs this process may run on (at least 1).
unsigned usableCpus();

} // namespace orvane::archive
