// Both extractors against archives that would fill the disk
// (tests/softwareupdate/make_bombs.py): one that declares more than the free
// space is refused before it writes anything, and one that lies about its
// sizes writes no more than it declared.
#include "extract_support.h"

#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <memory>
#include <string>

namespace fs = boost::filesystem;
using namespace framory::test;

namespace {

// Made once per program, for the free space of the folder they unpack in.
struct Bombs {
    TempDir work;
    std::string archive(const std::string& name) const { return work.file("archives/" + name); }

    Bombs()
    {
        struct statvfs fs {};
        if (::statvfs(work.path().c_str(), &fs) != 0)
            throw std::runtime_error("statvfs " + work.path().string());
        const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
        const ProcessResult made = runProcess({"python3", FRAMORY_TEST_SOURCE_DIR "/make_bombs.py",
                                               work.file("archives"), std::to_string(free)});
        if (made.exitCode != 0)
            throw std::runtime_error("make_bombs.py: " + made.errors);
    }
};

const Bombs& bombs()
{
    static const auto made = std::make_unique<Bombs>();
    return *made;
}

TEST(UnpackBounds, ADeclaredTotalBeyondTheFreeSpaceIsRefusedBeforeWriting)
{
    const struct {
        ArchiveFormat format;
        const char* archive;
        int code;
    } cases[] = {{ArchiveFormat::Zip, "bomb.zip", 6}, {ArchiveFormat::SevenZip, "bomb.7z", 3}};
    for (const auto& c : cases) {
        const fs::path output = bombs().work.path() / "out" / c.archive;
        // Stopped after one entry should the check be missing.
        const Extracted result = extractArchive(c.format, bombs().archive(c.archive), output.string(), 1);
        EXPECT_EQ(result.code, c.code) << c.archive;
        EXPECT_EQ(result.errors.size(), 1u) << c.archive;
        for (const std::string& error : result.errors)
            EXPECT_EQ(error.rfind("not enough free space: ", 0), 0u) << error;
        EXPECT_TRUE(result.progress.empty()) << c.archive;
        EXPECT_EQ(treeListing(output), "") << c.archive;
        fs::remove_all(output);
    }
}

TEST(UnpackBounds, ALiarWritesNoMoreThanItDeclares)
{
    const struct {
        ArchiveFormat format;
        const char* archive;
        int code;
        const char* report;    // "" when it extracts
        const char* listing;
    } cases[] = {
        // minizip ends the entry at its declared size; the data's CRC then differs.
        {ArchiveFormat::Zip, "liar_more.zip", 2, "error -105 with zipfile in unzCloseCurrentFile", "f more 600 4096\n"},
        {ArchiveFormat::Zip, "liar_less.zip", 2, "entry 'less' does not hold its declared 8388608 bytes",
         "f less 600 4096\n"},
        // libarchive cuts the entry from its folder at the declared size.
        {ArchiveFormat::SevenZip, "liar_more.7z", 0, "", "f more 644 100\n"},
    };
    for (const auto& c : cases) {
        const fs::path output = bombs().work.path() / "out" / c.archive;
        const Extracted result = extractArchive(c.format, bombs().archive(c.archive), output.string());
        EXPECT_EQ(result.code, c.code) << c.archive;
        EXPECT_EQ(result.errors, *c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{})
            << c.archive;
        EXPECT_EQ(treeListing(output), c.listing) << c.archive;
        fs::remove_all(output);
    }
}

} // namespace
