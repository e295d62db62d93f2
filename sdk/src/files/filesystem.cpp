/*
 * Path helpers on boost::filesystem: unique file names, folder creation, existence tests and name
 * cleanup. The private isFree test is the common base: exists() is its negation,
 * generateUniqueFilePath probes candidates with it, and createDir combines exists() with isDir().
 * Every length-limit query reports no limit.
 */
#include "orvane/filesystem.h"

#include "files/path_text.h"
#include "orvane/encoding.h"
#include "orvane/file_utils.h"
#include "orvane/log2.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <climits>

namespace orvane::utils {

namespace fs = boost::filesystem;

namespace {

void logCannotCreate(const fs::path& path, const std::string& error)
{
    Log2::write(severity::warning, boost::format("Cannot create directories: %1%. Error: %2%") % path.string() % error);
}

// A status that cannot be read counts as a missing path.
bool isFree(const fs::path& candidate)
{
    // The error_code overload keeps status() from throwing, so a path whose status cannot be read
    // counts as free.
    boost::system::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    return error || !fs::exists(status);
}

} // namespace

// unique_path replaces each % with a random hex digit, which gives four groups of four. An empty
// extension leaves the name bare, and ".part" makes the name end in .part.
std::string Filesystem::generateFilename(std::string extension)
{
    fs::path name = fs::unique_path("%%%%-%%%%-%%%%-%%%%");
    name.replace_extension(extension);
    return name.string();
}

// Tries "base.ext", then "base (2).ext" up to "base (9999).ext", and returns an empty path when
// all of them are taken. An empty name is replaced by a random one, and any other name is filtered
// first.
fs::path Filesystem::generateUniqueFilePath(const fs::path& folder, std::wstring name, std::wstring extension)
{
    extension = fixExt(extension);
    const std::wstring base = name.empty() ? utf8_to_wstring(generateFilename("")) : filterInvalidSymbols(name);
    const fs::path absoluteFolder = fs::absolute(folder);

    // fixFilePath appends the extension to the text instead of replacing one, so a base such as
    // "v1.2" keeps its ".2".
    fs::path candidate = fixFilePath(absoluteFolder / files::toPath(base), files::toPath(extension));
    if (isFree(candidate))
        return candidate;
    for (int n = 2; n <= 9999; ++n) {
        const std::wstring numbered = base + L" (" + std::to_wstring(n) + L")";
        candidate = fixFilePath(absoluteFolder / files::toPath(numbered), files::toPath(extension));
        if (isFree(candidate))
            return candidate;
    }
    return {};
}

fs::path Filesystem::generateUniqueFilePath(const fs::path& folder, std::string name, std::string extension)
{
    return generateUniqueFilePath(folder, utf8_to_wstring(name), utf8_to_wstring(extension));
}

fs::path Filesystem::fixFilePath(const fs::path& path, const fs::path& extension)
{
    return fs::path(path.string() + fixExt(extension.string()));
}

bool Filesystem::exists(const fs::path& path)
{
    return !isFree(path);
}

bool Filesystem::isDir(const fs::path& path)
{
    boost::system::error_code error;
    // Any error while reading the status counts as "not a folder".
    return fs::is_directory(path, error) && !error;
}

bool Filesystem::createFile(const fs::path& path)
{
    // orv_fopen creates missing parent folders, and "w+" truncates an existing file. The temporary
    // handle closes as soon as the comparison is done.
    return orv_fopen(path.string(), "w+") != nullptr;
}

// An existing path is a success only if it is a folder, so an existing plain file makes this
// return false.
bool Filesystem::createDir(const fs::path& path)
{
    try {
        if (exists(path))
            return isDir(path);
        boost::system::error_code error;
        // create_directories returns false with no error when the folder already existed; the "||
        // !error" part counts that case as success.
        if (fs::create_directories(path, error) || !error)
            return true;
        // Someone else may have made it meanwhile.
        if (exists(path))
            return isDir(path);
        // Reached only when creation failed with an error and the path is still missing or is not
        // a folder.
        logCannotCreate(path, error.message());
    } catch (...) {
        logCannotCreate(path, boost::current_exception_diagnostic_information());
    }
    return false;
}

std::string Filesystem::fixDirBaseName(const fs::path& name)
{
    return wstring_to_utf8(filterInvalidSymbols(files::toWide(name)));
}

// Removes count + 1 characters and appends "~", so the result is count characters shorter. For
// example, "abcdefgh" with count 3 becomes "abcd~". Names shorter than count + 2 and counts of
// zero or less come back unchanged. Dropping a high surrogate makes the result one character
// shorter still.
std::wstring Filesystem::cropBaseName(std::wstring name, int count)
{
    if (count <= 0 || name.empty() || name.size() < static_cast<std::size_t>(count) + 2)
        return name;
    name.resize(name.size() - static_cast<std::size_t>(count) - 1);
    // Never keep half of a UTF-16 surrogate pair.
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF)
        name.pop_back();
    return name + L"~";
}

// The result sits beside the original in its absolute folder. The filtered file name is followed
// by "." and a random name ending in ".part", for example "movie.mp4.<random>.part".
fs::path Filesystem::generatePartFilePath(const fs::path& filePath)
{
    const std::wstring base = filterInvalidSymbols(files::toWide(filePath.filename()));
    const std::string suffix = "." + generateFilename(".part");
    return fs::path((fs::absolute(filePath.parent_path()) / files::toPath(base)).string() + suffix);
}

// All four limits report "no limit": INT_MAX for the lengths and false for doesLengthLimitExist.
int Filesystem::maxPathLength() { return INT_MAX; }
int Filesystem::maxSelectablePathLength() { return INT_MAX; }
int Filesystem::recommendedMaxPathLength() { return INT_MAX; }
bool Filesystem::doesLengthLimitExist() { return false; }

} // namespace orvane::utils
