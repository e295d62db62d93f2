/*
 * Exercises the path helpers against real folders under a temporary directory. It covers building
 * relative paths, the parent checks with and without resolving the filesystem, and directory
 * create, remove, copy and move. Each call is judged by its boolean result and by what is left on
 * disk. The helpers take wide strings, so boost paths are converted through UTF-8 by a small
 * function. A shared tree builder gives the copy and move tests the same two-file layout.
 */
#include "orvane/encoding.h"
#include "orvane/path_utils.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = boost::filesystem;
namespace utils = orvane::utils;

namespace {

// Converting through UTF-8 lets non-ASCII path parts survive into the wide form the helpers take.
std::wstring wide(const fs::path& path)
{
    return orvane::utf8_to_wstring(path.string());
}

// A small tree: root/a/one.txt, root/a/sub/two.txt.
void makeTree(const fs::path& root)
{
    // create_directories makes root, a and a/sub in one call, so the root need not exist
    // beforehand.
    fs::create_directories(root / "a/sub");
    // Each temporary stream closes at the end of its statement, so the bytes are on disk before
    // the tree is copied or moved. two.txt gets two bytes so that a copy can be checked by its
    // size.
    std::ofstream((root / "a/one.txt").string()) << "1";
    std::ofstream((root / "a/sub/two.txt").string()) << "22";
}

} // namespace

TEST(PathUtils, RelativePaths)
{
    EXPECT_EQ(utils::make_relative("/a/b", "/a/b/c/d.jpg"), "c/d.jpg");
    // A sibling is reached by one step up: from /a/b, the path /a/x becomes ../x.
    EXPECT_EQ(utils::make_relative("/a/b", "/a/x"), "../x");
    EXPECT_EQ(utils::make_relative2("/a/b/c", "/a/d"), "../../d");
    // The "." element counts for nothing: /a/./b is two levels deep, so /a/c is one step up.
    EXPECT_EQ(utils::make_relative2("/a/./b", "/a/c"), "../c");
    // Equal paths give an empty result rather than ".".
    EXPECT_TRUE(utils::make_relative2("/a/b", "/a/b").empty());
    EXPECT_EQ(utils::makeRelativePath(L"/store", L"/store/Ünï/1.jpg"), L"Ünï/1.jpg");
    // The base is a file, so the result is relative to its folder /store.
    EXPECT_EQ(utils::makeRelativePathFiles(L"/store/db.sqlite", L"/store/media/1.jpg"), L"media/1.jpg");
    // A path without a drive letter comes back unchanged.
    EXPECT_EQ(utils::normalizeDiscLetter("/x/y"), "/x/y");
}

TEST(PathUtils, IsDirParentDecidesByPathElements)
{
    framory::test::TempDir dir;
    const fs::path parent = dir.path() / "parent";
    fs::create_directories(parent / "child");
    fs::create_directories(parent / "b..c");
    fs::create_directories(dir.path() / "sibling");
    fs::create_symlink(dir.path() / "sibling", parent / "link");

    struct Case {
        fs::path child;
        bool existing, written;
    };
    // existing is the answer expected from isDirParent, which resolves paths on disk. written is
    // the answer expected from isDirParentNoExist, which compares path elements as written. Under
    // neither is a path its own parent.
    const Case cases[] = {
        {parent, true, false},
        {parent / "child", true, true},
        {parent / "b..c", true, true},                // ".." inside a name is no step up
        {dir.path() / "sibling", false, false},
        {parent / "child/../../sibling", false, false},
        {parent / "link", false, true},               // a link out, seen only when resolved
    };
    for (const Case& c : cases) {
        // Streaming c.child names the failing case in the test output.
        EXPECT_EQ(utils::isDirParent(wide(parent), wide(c.child)), c.existing) << c.child;
        EXPECT_EQ(utils::isDirParentNoExist(wide(parent), wide(c.child)), c.written) << c.child;
    }
    // The written comparison needs nothing on disk, so a path not yet created can still count as
    // lying under parent.
    EXPECT_TRUE(utils::isDirParentNoExist(wide(parent), wide(parent / "not/made/yet")));
    // Resolving a path that does not exist raises filesystem_error instead of returning false.
    EXPECT_THROW(utils::isDirParent(wide(parent), wide(parent / "missing")), fs::filesystem_error);
}

TEST(PathUtils, CreateAndRemoveReportByFlag)
{
    framory::test::TempDir dir;
    const fs::path deep = dir.path() / "x/y/z";
    EXPECT_TRUE(utils::createDir(wide(deep)));
    // Creating a folder that already exists still counts as success.
    EXPECT_TRUE(utils::createDir(wide(deep)));
    EXPECT_TRUE(utils::isDirExist(wide(deep)));

    std::ofstream((deep / "f").string()) << "f";
    // isDirExist is also true for a plain file, so it reports existence, not kind.
    EXPECT_TRUE(utils::isDirExist(wide(deep / "f")));
    // A file in the way makes createDir fail.
    EXPECT_FALSE(utils::createDir(wide(deep / "f")));
    // A folder with content is not removed, and its file stays.
    EXPECT_FALSE(utils::removeDir(wide(deep)));   // not empty: stays
    EXPECT_TRUE(fs::exists(deep / "f"));
    EXPECT_TRUE(utils::removeDir(wide(deep / "f")));
    EXPECT_TRUE(utils::removeDir(wide(deep)));
    // Removing something already gone reports success.
    EXPECT_TRUE(utils::removeDir(wide(deep)));    // already gone: no error
    EXPECT_FALSE(utils::isDirExist(wide(deep)));
}

TEST(PathUtils, CopyDirCopiesTheTreeAndStopsAtAConflict)
{
    framory::test::TempDir dir;
    makeTree(dir.path() / "from");
    // Boost paths are used here, while the second call uses wide strings, so both overloads are
    // covered.
    EXPECT_TRUE(utils::copyDir(dir.path() / "from", dir.path() / "to"));
    EXPECT_EQ(fs::file_size(dir.path() / "to/a/sub/two.txt"), 2u);
    EXPECT_TRUE(fs::exists(dir.path() / "from/a/one.txt"));

    // Copying again meets the files already there.
    EXPECT_FALSE(utils::copyDir(wide(dir.path() / "from"), wide(dir.path() / "to")));
    // A file as source, a missing source and a target whose parent does not exist all fail.
    EXPECT_FALSE(utils::copyDir(dir.path() / "from/a/one.txt", dir.path() / "other"));
    EXPECT_FALSE(utils::copyDir(dir.path() / "missing", dir.path() / "other"));
    EXPECT_FALSE(utils::copyDir(dir.path() / "from", dir.path() / "no/parent"));
}

TEST(PathUtils, MoveDirRenamesOrCopiesAndRemoves)
{
    framory::test::TempDir dir;
    makeTree(dir.path() / "from");
    // With nothing at the target, the whole tree moves and the source is gone.
    EXPECT_TRUE(utils::moveDir(wide(dir.path() / "from"), wide(dir.path() / "moved")));
    EXPECT_FALSE(fs::exists(dir.path() / "from"));
    EXPECT_TRUE(fs::exists(dir.path() / "moved/a/sub/two.txt"));

    // A target folder that is not empty cannot be renamed onto: the tree is
    // copied into it and the source removed.
    fs::create_directories(dir.path() / "target");
    std::ofstream((dir.path() / "target/kept.txt").string()) << "k";
    EXPECT_TRUE(utils::moveDir(wide(dir.path() / "moved"), wide(dir.path() / "target")));
    EXPECT_FALSE(fs::exists(dir.path() / "moved"));
    EXPECT_TRUE(fs::exists(dir.path() / "target/kept.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "target/a/one.txt"));

    // A conflicting file fails the copy; the source stays.
    makeTree(dir.path() / "again");
    // again holds a/one.txt, which already sits in target after the earlier move. The copy meets
    // that conflict, and moveDir leaves the source untouched.
    EXPECT_FALSE(utils::moveDir(wide(dir.path() / "again"), wide(dir.path() / "target")));
    EXPECT_TRUE(fs::exists(dir.path() / "again/a/one.txt"));
}
