/*
 * Relative-path and folder operations over boost::filesystem; the wide-string entry points convert
 * through UTF-8 with toPath and toWide. There are two relative-path builders. make_relative uses
 * Boost's lexical rule, and make_relative2 walks the common prefix by hand; the isDirParent checks
 * are built on make_relative2. The folder copy, create, remove and move calls report failure as
 * false instead of throwing, though isDirParent can still throw from canonical().
 */
#include "orvane/path_utils.h"

#include "files/path_text.h"
#include "orvane/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace orvane::utils {

namespace fs = boost::filesystem;
using files::toPath;
using files::toWide;

namespace {

// Decided by elements: a folder named "b..c" does not leave its parent.
bool leavesFolder(const fs::path& relative)
{
    return std::any_of(relative.begin(), relative.end(), [](const fs::path& element) { return element == ".."; });
}

} // namespace

std::string normalizeDiscLetter(const fs::path& path)
{
    return path.string();
}

fs::path make_relative(fs::path from, fs::path to)
{
    // Both paths are made absolute against the current folder first. For example, from "/a/b" to
    // "/a/c/d" gives "../c/d", and paths with no lexical relation give an empty path.
    return fs::absolute(to).lexically_relative(fs::absolute(from));
}

// Skips the common leading elements, adds one ".." for each remaining element of from that is not
// ".", then appends the rest of to. For example, from "/a/b/" to "/a/c" leaves "b" and "." in
// from, so the result is "../c". Equal paths give an empty result.
fs::path make_relative2(fs::path from, fs::path to)
{
    from = fs::absolute(from);
    to = fs::absolute(to);
    auto fromIt = from.begin();
    auto toIt = to.begin();
    while (fromIt != from.end() && toIt != to.end() && *fromIt == *toIt) {
        ++fromIt;
        ++toIt;
    }
    fs::path result;
    for (; fromIt != from.end(); ++fromIt) {
        if (*fromIt != ".")
            result /= "..";
    }
    for (; toIt != to.end(); ++toIt)
        result /= *toIt;
    return result;
}

std::wstring makeRelativePath(const std::wstring& base, const std::wstring& path)
{
    return toWide(make_relative(toPath(base), toPath(path)));
}

std::wstring makeRelativePathFiles(const std::wstring& baseFile, const std::wstring& path)
{
    return toWide(make_relative(fs::absolute(toPath(baseFile)).parent_path(), toPath(path)));
}

// Copies recursively. The target is created one level at a time, so the parent of to must already
// exist. copy_file fails on a file that already exists in the target, and any exception gives
// false after a partial copy.
bool copyDir(const fs::path& from, const fs::path& to)
{
    try {
        if (!fs::exists(from) || !fs::is_directory(from))
            return false;
        if (!fs::exists(to) && !fs::create_directory(to))
            return false;
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path target = to / entry.path().filename();
            // status() follows symbolic links, so a link to a folder is copied as a folder with
            // its contents.
            if (fs::is_directory(entry.status())) {
                if (!copyDir(entry.path(), target))
                    return false;
            } else {
                fs::copy_file(entry.path(), target);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool copyDir(const std::wstring& from, const std::wstring& to)
{
    return copyDir(toPath(from), toPath(to));
}

bool createDir(const std::wstring& path)
{
    boost::system::error_code error;
    // create_directories reports no error when the folder already exists, so that case returns
    // true.
    fs::create_directories(toPath(path), error);
    return !error;
}

bool removeDir(const std::wstring& path)
{
    boost::system::error_code error;
    // remove deletes only a file or an empty folder; a non-empty folder gives an error and false.
    // A missing path is not an error and gives true.
    fs::remove(toPath(path), error);
    return !error;
}

bool isDirExist(const std::wstring& path)
{
    return Filesystem::exists(toPath(path));
}

bool isDirParent(const std::wstring& parent, const std::wstring& child)
{
    // canonical() resolves symbolic links and throws if either path is missing. An empty relative
    // path means child and parent are the same folder, which counts as a parent.
    const fs::path relative = make_relative2(fs::canonical(toPath(parent)), fs::canonical(toPath(child)));
    return relative.empty() || !leavesFolder(relative);
}

bool isDirParentNoExist(const std::wstring& parent, const std::wstring& child)
{
    try {
        // The paths are compared lexically, without resolving links, so missing paths work. Unlike
        // isDirParent, equal paths give false here.
        const fs::path relative = make_relative2(toPath(parent), toPath(child));
        return !relative.empty() && !leavesFolder(relative);
    } catch (const fs::filesystem_error&) {
        return false;   // no current folder to make the paths absolute
    }
}

bool moveDir(const std::wstring& from, const std::wstring& to)
{
    boost::system::error_code error;
    // Renaming is tried first. If it fails, for example across file systems, the folder is copied
    // and then removed, and an error from the removal is ignored.
    fs::rename(toPath(from), toPath(to), error);
    if (!error)
        return true;
    if (!copyDir(from, to))
        return false;
    fs::remove_all(toPath(from), error);
    return true;
}

} // namespace orvane::utils
