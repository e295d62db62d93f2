#pragma once
// Naming rules of the SDK's file-system layer: invalid name characters,
// unique and generated names, part files and path-length limits.

#include <boost/filesystem/path.hpp>

#include <string>

namespace orvane::utils {

class Filesystem {
public:
    Filesystem() = delete;

    // "%%%%-%%%%-%%%%-%%%%" with random lowercase hex digits, e.g.
    // 3f9a-0c1e-77b2-d45a, plus `extension` (a missing dot is added).
    static std::string generateFilename(std::string extension);

    // folder/name.ext, or the first free "name (n).ext" for n = 2…9999;
    // empty when all are taken. An empty name gets a generated one.
    static boost::filesystem::path generateUniqueFilePath(const boost::filesystem::path& folder,
                                                          std::wstring name, std::wstring extension);
    static boost::filesystem::path generateUniqueFilePath(const boost::filesystem::path& folder,
                                                          std::string name, std::string extension);

    // "jpg" -> ".jpg"; ".jpg" and "" unchanged.
    template <typename Char>
    static std::basic_string<Char> fixExt(std::basic_string<Char> extension)
    {
        if (!extension.empty() && extension.front() != Char('.'))
            extension.insert(extension.begin(), Char('.'));
        return extension;
    }

    // One file or folder name from outside text: ":" and "?" removed, runs of
    // * / | " < > \ and control characters become one space, white space
    // trimmed; never "", "." or "..", at most 255 bytes of UTF-8.
    // The flag changes nothing.
    static std::wstring filterInvalidSymbols(std::wstring name, bool unused = false);
    static std::string filterInvalidSymbols(std::string name, bool unused = false);

    // The text of `path` followed by fixExt(extension); no separator added.
    static boost::filesystem::path fixFilePath(const boost::filesystem::path& path,
                                               const boost::filesystem::path& extension);

    // Never throw: any failure answers false.
    static bool exists(const boost::filesystem::path& path);
    static bool isDir(const boost::filesystem::path& path);
    // Creates (or empties) the file, creating missing folders.
    static bool createFile(const boost::filesystem::path& path);
    // True when the folder exists afterwards; an existing file gives false.
    // Failures are logged as warnings.
    static bool createDir(const boost::filesystem::path& path);

    // One folder name (UTF-8) from outside text, through filterInvalidSymbols.
    static std::string fixDirBaseName(const boost::filesystem::path& name);

    // "abcdefgh" by 3 -> "abcd~": `count` characters shorter; names shorter
    // than count + 2 and counts of 0 or less leave the name unchanged.
    static std::wstring cropBaseName(std::wstring name, int count);

    // /data/video.mp4 -> /data/video.mp4.3f9a-0c1e-77b2-d45a.part
    static boost::filesystem::path generatePartFilePath(const boost::filesystem::path& filePath);

    // This system sets no path-length limit: all give the largest int.
    static int maxPathLength();
    static int maxSelectablePathLength();
    static int recommendedMaxPathLength();
    static bool doesLengthLimitExist();
};

} // namespace orvane::utils
