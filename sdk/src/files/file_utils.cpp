/*
 * Opens files as shared FILE handles that close themselves, creating any missing parent folders
 * first. It also reads or writes whole byte buffers through such handles. The wide-string
 * overloads convert their arguments to UTF-8 and forward to the narrow overload, so folder
 * creation and opening always follow one path.
 */
#include "orvane/file_utils.h"

#include "orvane/encoding.h"
#include "orvane/filesystem.h"
#include "orvane/log2.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace fs = boost::filesystem;

// Returns an empty pointer when the parent folder cannot be resolved or created. If only fopen
// fails, the pointer still has a control block but get() is null, so callers should test the
// handle itself.
boost::shared_ptr<FILE> orv_fopen(const std::string& path, const std::string& mode)
{
    fs::path folder;
    try {
        folder = fs::absolute(fs::path(path)).parent_path();
    } catch (const fs::filesystem_error&) {
        return {};   // no current folder to resolve a relative path against
    }
    if (!utils::Filesystem::createDir(folder))
        return {};
    // The deleter checks for null because a shared_ptr built from a failed fopen still calls its
    // deleter on destruction.
    return boost::shared_ptr<FILE>(std::fopen(path.c_str(), mode.c_str()), [](FILE* file) {
        if (file)
            std::fclose(file);
    });
}

boost::shared_ptr<FILE> orv_fopen(const std::wstring& path, const std::wstring& mode)
{
    return orv_fopen(wstring_to_utf8(path), wstring_to_utf8(mode));
}

boost::shared_ptr<FILE> orv_fopen(const std::wstring& path, const std::string& mode)
{
    return orv_fopen(wstring_to_utf8(path), mode);
}

// Reads 16 KiB blocks until end of file. The result is empty for a null handle, for a handle
// already at end of file and after any read error, so an empty vector does not tell an empty file
// from a failure.
std::vector<unsigned char> readWholeFile(FILE* file)
{
    std::vector<unsigned char> data;
    if (!file || std::feof(file))
        return data;
    unsigned char block[16384];
    while (!std::feof(file)) {
        const size_t count = std::fread(block, 1, sizeof block, file);
        if (std::ferror(file)) {
            // Part of a file is not the file: hand out nothing.
            const int error = errno;
            Log2::write(severity::warning, boost::format("readWholeFile: read failed after %1% bytes: %2%")
                                               % (data.size() + count) % std::strerror(error));
            return {};
        }
        data.insert(data.end(), block, block + count);
    }
    return data;
}

// One fwrite of a single item of data.size() bytes, so the result is true only when the whole
// buffer was written. Empty data counts as success and leaves the file untouched.
bool writeFile(const std::vector<unsigned char>& data, FILE* file)
{
    if (!file)
        return false;
    if (data.empty())
        return true;
    return std::fwrite(data.data(), data.size(), 1, file) == 1;
}

} // namespace orvane
