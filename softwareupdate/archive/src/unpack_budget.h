#pragma once
// orvane::archive: the bounds of one extraction. Before anything is written
// the archive's declared total must fit into the output folder's file system
// with kKeptFreeBytes left over; while unpacking, each entry's bytes are
// counted against its declared size, so an archive that lies about its sizes
// is stopped at the lie.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::archive {

// What an update leaves free on the disk it unpacks to (100 MB).
constexpr std::uint64_t kKeptFreeBytes = 100'000'000;

// a + b, held at the largest value instead of wrapping (sizes of a hostile
// header).
std::uint64_t addSizes(std::uint64_t a, std::uint64_t b);

// The report when `declared` bytes do not fit into the file system of
// `folder` with kKeptFreeBytes left; nothing when they fit. Throws
// std::system_error when the free space cannot be read.
std::optional<std::string> spaceShortage(const std::string& folder, std::uint64_t declared);

// The bytes of one entry as they arrive.
class EntryBytes {
public:
    explicit EntryBytes(std::uint64_t declared) : left_(declared), declared_(declared) {}
    // Counts `size` more bytes; false (and nothing counted) when they go
    // beyond the declared size.
    bool take(std::size_t size);
    // Every declared byte arrived.
    bool complete() const { return left_ == 0; }
    // "entry '<name>' does not hold its declared <n> bytes".
    std::string mismatchMessage(const std::string& name) const;

private:
    std::uint64_t left_;
    const std::uint64_t declared_;
};

} // namespace orvane::archive
