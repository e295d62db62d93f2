#pragma once
// Folder operations that answer with a flag instead of throwing, relative
// paths, and names made from outside text. Wide paths are UTF-8 on disk.

#include <boost/filesystem/path.hpp>

#include <string>

namespace orvane {

// A title as one file or folder name: bare device words (CON, PRN, NUL, AUX,
// COM, LPT, CLOCK, any case) get a leading "_"; \ / : ? " < > | and control
// characters become "_". The result is never "", "." or "..", and is cut to
// 255 bytes without splitting a UTF-8 sequence.
std::string legalPathForTitle(std::string title);

namespace utils {

// This system has no drive letters: the path's text unchanged.
std::string normalizeDiscLetter(const boost::filesystem::path& path);

// `to` relative to `from`, both made absolute against the current folder.
boost::filesystem::path make_relative(boost::filesystem::path from, boost::filesystem::path to);
// The same built element by element: shared leading elements are skipped,
// each further element of `from` (other than ".") gives "..", then the rest of `to`.
boost::filesystem::path make_relative2(boost::filesystem::path from, boost::filesystem::path to);
std::wstring makeRelativePath(const std::wstring& base, const std::wstring& path);
// `path` relative to the folder that holds `baseFile`.
std::wstring makeRelativePathFiles(const std::wstring& baseFile, const std::wstring& path);

// Recursive copy into `to` (created one level deep when missing); an existing
// target file fails the copy. What was copied before a failure stays.
bool copyDir(const boost::filesystem::path& from, const boost::filesystem::path& to);
bool copyDir(const std::wstring& from, const std::wstring& to);
// Creates the folder and its parents; true also when it already existed.
bool createDir(const std::wstring& path);
// One file or one empty folder; a missing path is no error.
bool removeDir(const std::wstring& path);
// True for an existing file as well.
bool isDirExist(const std::wstring& path);
// Whether `child` lies inside `parent` (or is it), decided on the canonical
// paths by path elements. Throws boost::filesystem::filesystem_error when
// either does not exist.
bool isDirParent(const std::wstring& parent, const std::wstring& child);
// The same on the paths as written, which need not exist; a folder is not
// its own parent here.
bool isDirParentNoExist(const std::wstring& parent, const std::wstring& child);
// Rename, or copy and remove the source when renaming fails (another device).
bool moveDir(const std::wstring& from, const std::wstring& to);

} // namespace utils
} // namespace orvane
