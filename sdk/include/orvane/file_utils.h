#pragma once
// Whole files through C FILE handles, opened by UTF-8 or wide paths.

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace orvane {

// fopen with the file's folder created first. The handle closes the file;
// it holds null when the folder could not be made (logged) or the open failed.
boost::shared_ptr<FILE> orv_fopen(const std::string& path, const std::string& mode);
boost::shared_ptr<FILE> orv_fopen(const std::wstring& path, const std::wstring& mode);
boost::shared_ptr<FILE> orv_fopen(const std::wstring& path, const std::string& mode);

// The bytes from the current position to the end. Empty for a null handle,
// a file at its end, and after a read error (logged; ferror stays set).
std::vector<unsigned char> readWholeFile(FILE* file);

// Writes every byte; true when all were written. No bytes writes nothing and
// succeeds; a null handle gives false.
bool writeFile(const std::vector<unsigned char>& data, FILE* file);

} // namespace orvane
