/*
 * Test helpers for the extractor tests. They run either extractor through a delegate that records
 * its reports, and run outside tools inside a folder through `sh`. They also describe a folder
 * tree as sorted text or compare two trees with `diff`, which is how tests check our output
 * against the tools' output. The rest builds inputs and damage: seeded text with windows of noise,
 * an LZMA2 packing and a single flipped byte.
 */
#include "extract_support.h"

#include "support/run_process.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace framory::test {

// Runs the 7z or zip extractor according to `format`. The code its start call returns is stored
// next to the progress and error reports the delegate gathered during that same run. `stopAfter`
// goes to the delegate, which asks to interrupt once that many progress reports arrived.
Extracted extractArchive(ArchiveFormat format, const std::string& archive, const std::string& output, int stopAfter)
{
    fs::create_directories(output);
    RecordingDelegate delegate(stopAfter);
    delegate.result.code = format == ArchiveFormat::SevenZip
                               ? orvane::lzmacxx::Decoder::start(delegate, archive, output)
                               : orvane::minizipcxx::Unzip::start(delegate, archive, output);
    return delegate.result;
}

void runIn(const fs::path& folder, const std::vector<std::string>& argv)
{
    // The folder travels as `$0` and the tool's words as `"$@"`, so the shell never splits or
    // expands them. Example: folder /t and {"zip","-q","a.zip","."} runs `cd /t` and then execs
    // `zip -q a.zip .`.
    std::vector<std::string> command{"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string()};
    command.insert(command.end(), argv.begin(), argv.end());
    const ProcessResult result = runProcess(command);
    // A fatal failure here only returns from runIn, so the calling test goes on, and its later
    // checks then fail as well.
    ASSERT_EQ(result.exitCode, 0) << argv.front() << ": " << result.output << result.errors;
}

std::vector<std::string> topLevelNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string treeListing(const fs::path& root)
{
    std::vector<std::string> lines;
    // The recursive iterator does not enter symlinked folders by default, so Versions/Current is
    // listed once as a link and not walked.
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        struct stat st {};
        // Uses lstat so that a link is described as itself rather than as its target.
        if (::lstat(it->path().c_str(), &st) != 0) {
            // An entry that cannot be stat'ed still shows up, marked "?", so it cannot silently
            // match.
            lines.push_back("? " + relative);
            continue;
        }
        std::ostringstream line;
        // Folders carry no size, since folder sizes vary between filesystems. Files carry their
        // mode bits in octal and their size, e.g. a 0644 file of 3000 bytes reads "f plain.txt 644
        // 3000".
        if (S_ISDIR(st.st_mode))
            line << "d " << relative;
        else if (S_ISLNK(st.st_mode))
            line << "l " << relative << " -> " << fs::read_symlink(it->path()).string();
        else
            line << "f " << relative << ' ' << std::oct << (st.st_mode & 07777) << std::dec << ' ' << st.st_size;
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + '\n';
    return listing;
}

int diffTrees(const fs::path& a, const fs::path& b)
{
    // `diff` exits with 0 for equal trees, 1 for differences and 2 for trouble. With
    // --no-dereference, links are compared as links.
    return runProcess({"diff", "-r", "--no-dereference", a.string(), b.string()}).exitCode;
}

namespace {

constexpr std::size_t kNoiseBytes = 256 * 1024;

// A small seeded generator: the same bytes on every machine.
class Seeded {
public:
    // The start state is derived from the seed alone, so equal seeds give equal sequences.
    explicit Seeded(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 1) {}
    std::uint32_t next()
    {
        // A 64-bit linear congruential step; unsigned arithmetic wraps modulo 2^64. Shifting by 33
        // keeps the top 31 bits.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }

private:
    std::uint64_t state_;
};

} // namespace

std::string noiseOf(std::size_t at, unsigned seed)
{
    // The position takes part in the seed, so each noise window differs. Example: seed 7 at 1 MiB
    // starts from 7*131 + 1048576.
    Seeded random(seed * 131u + at);
    std::string noise(kNoiseBytes, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random.next() >> 7);
    return noise;
}

// Words are drawn with next() % 16 from the 16 entries, then the text is cut to exactly `size`.
// Each noise window then overwrites kNoiseBytes at its position. That keeps the length only while
// at + kNoiseBytes <= size. A position past the end makes std::string::replace throw out_of_range.
std::string mixedContent(std::size_t size, const std::vector<std::size_t>& noiseAt, unsigned seed)
{
    static const char* const kWords[] = {"slide ", "photo ", "music ", "zoom ", "pan ", "face ", "show ", "fade ",
                                         "frame ", "title ", "album ", "story ", "board ", "timing ", "render ", "\n"};
    Seeded random(seed);
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += kWords[random.next() % 16];
    text.resize(size);
    for (std::size_t at : noiseAt)
        text.replace(at, kNoiseBytes, noiseOf(at, seed));
    return text;
}

void packLzma2WithParts(const fs::path& tree, const std::string& archive)
{
    // -snl keeps links as links, and -bd with -bso0 silence the progress and the standard output.
    // The "." packs the folder's contents, since runIn has already changed into it.
    runIn(tree, {"7z", "a", "-snl", "-bd", "-bso0", "-m0=lzma2:d=1m", "-mmt=4", archive, "."});
}

// The file is opened for reading and writing without truncation. Its size comes from seeking to
// the end, and a negative offset counts back from there: size 1000 with offset -40 gives 960. An
// explicit seekp is needed before writing over the byte just read.
void flipByte(const std::string& path, long offset)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const long size = static_cast<long>(file.tellg());
    const long at = offset < 0 ? size + offset : offset;
    ASSERT_TRUE(at >= 0 && at < size) << path;
    file.seekg(at);
    char byte = 0;
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0xff);
    file.seekp(at);
    file.write(&byte, 1);
}

} // namespace framory::test
