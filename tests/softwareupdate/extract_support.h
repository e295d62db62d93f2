#pragma once
// What the extractor tests share: a delegate that records both extractors'
// reports, the archives' makers (7z, bsdtar, zip, python3), the peers'
// extraction (7z x, unzip) and a listing of a folder tree.
#include "orvane/lzmacxx/Decoder.h"
#include "orvane/minizipcxx/Unzip.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace framory::test {

enum class ArchiveFormat { SevenZip, Zip };

struct Extracted {
    int code = -1;
    std::vector<double> progress;
    std::vector<std::string> errors;
};

// Records the reports of either extractor; asks to stop once `stopAfter`
// progress reports came (never when negative).
class RecordingDelegate : public orvane::lzmacxx::DecodeDelegate, public orvane::minizipcxx::UnzipDelegate {
public:
    explicit RecordingDelegate(int stopAfter = -1) : stopAfter_(stopAfter) {}

    void decodeProgress(double percent) override { result.progress.push_back(percent); }
    bool decodeCheckInterrupt() override { return stopNow(); }
    void decodeErrorMessage(const std::string& message) override { result.errors.push_back(message); }
    void unzipProgress(double percent) override { result.progress.push_back(percent); }
    bool unzipCheckInterrupt() override { return stopNow(); }
    void unzipErrorMessage(const std::string& message) override { result.errors.push_back(message); }

    Extracted result;

private:
    bool stopNow() const { return stopAfter_ >= 0 && static_cast<int>(result.progress.size()) >= stopAfter_; }
    const int stopAfter_;
};

// Runs our extractor of `format` (the output folder is made first).
Extracted extractArchive(ArchiveFormat format, const std::string& archive, const std::string& output,
                         int stopAfter = -1);

// Runs argv in `folder`; fails the test when it does not exit with 0.
void runIn(const boost::filesystem::path& folder, const std::vector<std::string>& argv);

// The top-level names of a folder, sorted.
std::vector<std::string> topLevelNames(const boost::filesystem::path& folder);

// One line per entry below `root`, sorted: "d a/b", "f a/b/c 644 <size>",
// "l Versions/Current -> A"; what `stat -c %a` and `readlink` tell.
std::string treeListing(const boost::filesystem::path& root);

// Exit code of `diff -r --no-dereference a b` (0: same tree, same bytes).
int diffTrees(const boost::filesystem::path& a, const boost::filesystem::path& b);

// `size` bytes of text (seeded, compressible about 3:1) holding, at each of
// `noiseAt`, 256 KiB of seeded noise that LZMA2 stores as it is.
std::string mixedContent(std::size_t size, const std::vector<std::size_t>& noiseAt, unsigned seed);

// The noise mixedContent puts at `at` (the same seed).
std::string noiseOf(std::size_t at, unsigned seed);

// Packs the folder `tree` as one solid LZMA2 block that holds independent
// parts: a 1 MiB dictionary on four threads (two blocks at once) resets it
// every 4 MiB.
void packLzma2WithParts(const boost::filesystem::path& tree, const std::string& archive);

// The file's bytes with one byte XOR 0xff at `offset` (from the end when
// negative).
void flipByte(const std::string& path, long offset);

} // namespace framory::test
