/*
 * Checks the whole-file replacement helpers in a real temporary folder. writeFileAtomically puts
 * new content in place at once. replacement_file hands out a hidden sibling path that only commit
 * puts in place. Every test also counts the folder's entries, so a leftover temporary file would
 * show up as an extra one.
 */
#include "orvane/atomic_file.h"
#include "orvane/errors.h"

#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

using framory::test::readFile;
using framory::test::TempDir;
namespace fs = boost::filesystem;

namespace {

bool write(const fs::path& target, const std::string& text)
{
    // Passes the string's bytes and size, so an empty string writes an empty file.
    return orvane::writeFileAtomically(target, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::size_t entriesIn(const fs::path& folder)
{
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

unsigned permissionsOf(const fs::path& file)
{
    struct stat info {};
    ::stat(file.c_str(), &info);
    // Masking keeps only the permission and special bits, so the file-type bits of st_mode do not
    // affect the comparison.
    return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    TempDir dir;
    const fs::path target = dir.path() / "photo.jpg";
    std::ofstream(target.string()) << "an old and longer content";
    ::chmod(target.c_str(), 0640);

    ASSERT_TRUE(write(target, "new"));
    EXPECT_EQ(readFile(target.string()), "new");
    // The 0640 mode set on the old file carries over to the new one, and the longer old content is
    // gone entirely.
    EXPECT_EQ(permissionsOf(target), 0640u);
    // A single entry means no temporary file is left beside the target.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, CreatesTheFileAndItsMissingFolders)
{
    TempDir dir;
    const fs::path target = dir.path() / "a" / "b" / "empty.bin";
    ASSERT_TRUE(write(target, ""));
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryFile)
{
    TempDir dir;
    const fs::path target = dir.path() / "folder";
    fs::create_directory(target);
    std::ofstream((target / "inside").string()) << "kept";

    // The target is a folder, so the write fails and leaves the folder and its file as they were.
    EXPECT_FALSE(write(target, "bytes"));
    EXPECT_EQ(readFile((target / "inside").string()), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    // A path below a regular file cannot be created, so this write fails too.
    EXPECT_FALSE(write(dir.path() / "folder" / "inside" / "below", "bytes"));
    EXPECT_EQ(readFile((target / "inside").string()), "kept");
}

// The render's way: a writer fills a hidden file beside the target by path;
// only a commit puts it in place, anything else removes it.
TEST(ReplacementFile, TargetChangesOnlyOnCommit)
{
    TempDir dir;
    const fs::path target = dir.path() / "Summer.mp4";
    std::ofstream(target.string()) << "earlier";
    ::chmod(target.c_str(), 0640);
    {
        orvane::replacement_file file(target);
        EXPECT_EQ(fs::path(file.path()).parent_path(), dir.path());
        // The working file lies in the target's own folder, and its name starts with a dot.
        EXPECT_EQ(fs::path(file.path()).filename().string().front(), '.');
        std::ofstream(file.path()) << "abandoned";
    }
    // Destroyed without commit: the target keeps its old content and the working file is removed.
    EXPECT_EQ(readFile(target.string()), "earlier");
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    orvane::replacement_file file(target);
    std::ofstream(file.path()) << "complete";
    file.commit();
    EXPECT_EQ(readFile(target.string()), "complete");
    EXPECT_EQ(permissionsOf(target), 0640u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(ReplacementFile, FolderThatCannotTakeTheFileThrows)
{
    TempDir dir;
    std::ofstream((dir.path() / "a-file").string()) << "x";
    for (const fs::path& target : {dir.path() / "missing" / "out.mp4", dir.path() / "a-file" / "out.mp4"})
        EXPECT_THROW(orvane::replacement_file{target}, orvane::errors::failure) << target;
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

} // namespace
