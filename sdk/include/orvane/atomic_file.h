#pragma once
// Replacing a user's file without ever leaving it truncated or half written.

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>

namespace orvane {

// Writes `size` bytes to a new temporary file in the target's folder, flushes
// them to the disk and renames the temporary file over `target`, so readers
// see either the old file or the whole new one. Missing parent folders are
// created first. An existing target keeps its permission bits; a new one gets
// `newFileMode` less the umask (0600 for a file of the user's alone). On any
// failure the temporary file is removed, the target stays as it was and the
// result is false.
bool writeFileAtomically(const boost::filesystem::path& target, const unsigned char* data, std::size_t size,
                         unsigned newFileMode = 0666);

// A new, empty file beside `target` under a hidden unique name, for a writer
// that opens files by path itself (a video muxer): it writes there, then
// `commit` puts the whole file in place of `target`. A file never committed is
// removed with this object, so a failed or cancelled write leaves the target
// as it was and nothing beside it.
class replacement_file {
public:
    // Creates the file; the target's folder must exist. Throws errors::failure
    // (with the errno and the file name) when the file cannot be created.
    explicit replacement_file(const boost::filesystem::path& target);
    ~replacement_file();
    replacement_file(const replacement_file&) = delete;
    replacement_file& operator=(const replacement_file&) = delete;

    // Where to write.
    const std::string& path() const { return path_; }
    // Flushes the file to the disk, gives it the permission bits of an
    // existing target and renames it over the target. Throws errors::failure
    // on any failure; the file is then still removed with this object.
    void commit();

private:
    std::string path_;
    std::string target_;
    bool committed_ = false;
};

} // namespace orvane
