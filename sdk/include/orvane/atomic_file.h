#pragma once
// Replacing a user's file without ever leaving it truncated or half written.

#include <boost/filesystem/path.hpp>

#include <cstddef>

namespace orvane {

// Writes `size` bytes to a new temporary file in the target's folder, flushes
// them to the disk and renames the temporary file over `target`, so readers
// see either the old file or the whole new one. Missing parent folders are
// created first. An existing target keeps its permission bits. On any failure
// the temporary file is removed, the target stays as it was and the result is
// false.
bool writeFileAtomically(const boost::filesystem::path& target, const unsigned char* data, std::size_t size);

} // namespace orvane
