// The parallel 7z extraction: a solid LZMA2 block with dictionary resets is
// found to have independent parts, and extracting it keeps progress, stops
// and CRC checks as the single-threaded path does.
#include "extract_support.h"

#include "lzma2_parts.h"
#include "output_tree.h"
#include "parallel_source.h"
#include "sevenzip_headers.h"

#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>

namespace fs = boost::filesystem;
using namespace framory::test;
using orvane::archive::UniqueFd;

namespace {

constexpr unsigned kSeed = 11;
// Four files of 1.6 MiB: a 6.4 MiB block, parts of 4 MiB and the rest.
constexpr std::size_t kFileBytes = 1600 * 1024;

std::string fourLargeEntries(const TempDir& dir)
{
    fs::create_directories(dir.path() / "four");
    for (unsigned i = 1; i <= 4; ++i)
        writeFile((dir.path() / "four" / std::to_string(i)).string(), mixedContent(kFileBytes, {400 * 1024}, kSeed + i));
    const std::string archive = dir.file("four.7z");
    packLzma2WithParts(dir.path() / "four", archive);
    return archive;
}

TEST(ParallelExtract, FindsIndependentPartsThatCoverTheBlock)
{
    TempDir dir;
    const std::string archive = fourLargeEntries(dir);
    const UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    const auto headers = orvane::archive::readSolidLzma2Archive(fd.get());
    ASSERT_TRUE(headers);
    ASSERT_EQ(headers->entries.size(), 4u);
    EXPECT_EQ(headers->unpackSize, 4 * kFileBytes);
    EXPECT_EQ(headers->dictionarySize, 1u << 20);

    const auto parts =
        orvane::archive::findLzma2Parts(fd.get(), headers->packOffset, headers->packSize, headers->unpackSize);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].unpackOffset, 0u);
    EXPECT_EQ(parts[0].unpackSize, 4u << 20);
    EXPECT_EQ(parts[1].unpackOffset, parts[0].unpackSize);
    EXPECT_EQ(parts[1].unpackSize, headers->unpackSize - parts[0].unpackSize);
    EXPECT_EQ(parts[0].packOffset, headers->packOffset);
    EXPECT_EQ(parts[1].packOffset, parts[0].packOffset + parts[0].packSize);
    // The stream's end mark is the one byte after the last part.
    EXPECT_EQ(parts[1].packOffset + parts[1].packSize + 1, headers->packOffset + headers->packSize);

    fs::create_directories(dir.path() / "probe");
    EXPECT_TRUE(orvane::archive::openParallelSource(fd.get(), *headers, dir.file("probe"), 2));
    EXPECT_FALSE(orvane::archive::openParallelSource(fd.get(), *headers, dir.file("probe"), 1));
    EXPECT_TRUE(topLevelNames(dir.path() / "probe").empty());
}

TEST(ParallelExtract, ReportsEachEntryAndStopsWhenAsked)
{
    TempDir dir;
    const std::string archive = fourLargeEntries(dir);

    const Extracted all = extractArchive(ArchiveFormat::SevenZip, archive, dir.file("all"));
    EXPECT_EQ(all.code, 0);
    EXPECT_EQ(all.progress, (std::vector<double>{25, 50, 75, 100}));
    EXPECT_EQ(diffTrees(dir.path() / "all", dir.path() / "four"), 0);

    // The second part is still decoding when the first entry is done.
    const Extracted stopped = extractArchive(ArchiveFormat::SevenZip, archive, dir.file("stopped"), 1);
    EXPECT_EQ(stopped.code, 1);
    EXPECT_TRUE(stopped.errors.empty());
    EXPECT_EQ(stopped.progress.size(), 1u);
    EXPECT_EQ(topLevelNames(dir.path() / "stopped").size(), 1u);
}

// A byte flipped inside stored (incompressible) data decodes without
// complaint: only the entry's CRC finds it, in either part.
TEST(ParallelExtract, FlippedByteInEachPartFailsTheCrc)
{
    const std::size_t noiseAt[] = {1u << 20, 5u << 20};
    TempDir dir;
    fs::create_directories(dir.path() / "tree");
    writeFile(dir.file("tree/big.txt"), mixedContent(6u << 20, {noiseAt[0], noiseAt[1]}, kSeed));
    packLzma2WithParts(dir.path() / "tree", dir.file("big.7z"));
    const std::string bytes = readFile(dir.file("big.7z"));
    for (std::size_t at : noiseAt) {
        const std::string archive = dir.file("damaged.7z");
        writeFile(archive, bytes);
        const std::size_t found = bytes.find(noiseOf(at, kSeed).substr(100 * 1024, 64));
        ASSERT_NE(found, std::string::npos) << at;
        flipByte(archive, static_cast<long>(found + 10));

        const Extracted result = extractArchive(ArchiveFormat::SevenZip, archive, dir.file("out" + std::to_string(at)));
        EXPECT_EQ(result.code, 2) << at;
        EXPECT_EQ(result.errors, std::vector<std::string>{"Error 3 while extracting in SzArEx_Extract"}) << at;
    }
}

} // namespace
