// SoftwareUpdate::FolderSwap on small trees: what the swap keeps of the
// installation, and which leftovers of interrupted swaps a clean-up removes.
#include "FolderSwap.h"

#include "extract_support.h"

#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <QString>
#include <QUuid>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using namespace framory::test;
namespace FolderSwap = SoftwareUpdate::FolderSwap;

namespace {

// Boost paths go to the FolderSwap API as QString, built from the path's narrow string() form.
QString qt(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Gives a fresh random UUID in its braceless 36-character form, so each run builds different
// leftover names that still have the shape of a swap's sibling.
std::string uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Replaces an installed tree with a release and checks the result: the release's files win where
// both trees hold a path, and files, plugins and symlinks that only the installation holds survive
// the swap.
TEST(FolderSwap, KeepsWhatOnlyTheInstallationHolds)
{
    TempDir dir;
    const fs::path installed = dir.path() / "Framory";
    fs::create_directories(installed / "bin");
    fs::create_directories(installed / "Resources");
    fs::create_directories(installed / "PlugIns/mine");
    writeFile((installed / "bin/framory").string(), "old");
    writeFile((installed / "Resources/version").string(), "1");
    writeFile((installed / "Resources/stale.txt").string(), "only installed");
    // The same path is a file here and a folder in the release; the listing below expects the
    // folder.
    writeFile((installed / "Resources/kind").string(), "a file the new version makes a folder");
    writeFile((installed / "PlugIns/mine/x.so").string(), "plugin");
    // The relative link target must come through as a link, not as a copy of the file it points
    // to.
    fs::create_symlink("version", installed / "Resources/mine-link");

    const fs::path release = dir.path() / "release/Framory.app";
    fs::create_directories(release / "bin");
    fs::create_directories(release / "Resources/kind");
    writeFile((release / "bin/framory").string(), "new!");
    writeFile((release / "Resources/version").string(), "22");
    writeFile((release / "Resources/kind/inside").string(), "n");
    // Modes are set explicitly so that the listing does not depend on the umask; the 0755 below
    // checks that the executable bit travels with the release file.
    for (const fs::path& file : {installed / "Resources/stale.txt", installed / "PlugIns/mine/x.so",
                                 release / "Resources/version", release / "Resources/kind/inside"})
        fs::permissions(file, fs::perms(0644));
    fs::permissions(release / "bin/framory", fs::perms(0755));

    QString error;
    // The step callback ignores progress; on failure the error text is printed with the assertion.
    ASSERT_TRUE(FolderSwap::replace(qt(release), qt(installed), [](FolderSwap::Step) {}, &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Sizes show where each file came from: bin/framory is 4 bytes ("new!", not the 3-byte "old"),
    // version is 2 ("22"), and stale.txt is 14 ("only installed").
    EXPECT_EQ(treeListing(installed), "d PlugIns\n"
                                      "d PlugIns/mine\n"
                                      "d Resources\n"
                                      "d Resources/kind\n"
                                      "d bin\n"
                                      "f PlugIns/mine/x.so 644 6\n"
                                      "f Resources/kind/inside 644 1\n"
                                      "f Resources/stale.txt 644 14\n"
                                      "f Resources/version 644 2\n"
                                      "f bin/framory 755 4\n"
                                      "l Resources/mine-link -> version\n");
    // No work copy is left beside the installation after a successful swap.
    EXPECT_EQ(topLevelNames(dir.path()), (std::vector<std::string>{"Framory", "release"}));
}

// Only a directory named with the target's hidden prefix plus a UUID counts as a leftover; a
// non-UUID suffix, another name's prefix, a symlink, a plain file, or a directory still locked by
// a running swap all stay.
TEST(FolderSwap, RemovesOnlyTheLeftoversOfInterruptedSwaps)
{
    TempDir dir;
    // Wildcard characters in the name are only characters.
    const fs::path target = dir.path() / "Framory [1]*";
    fs::create_directories(target / "bin");
    const std::string prefix = ".Framory [1]*.update-";
    const std::string leftover = prefix + uuid();
    // This is the one entry expected to vanish: it is missing from the expected list below.
    fs::create_directories(dir.path() / leftover / "bin");
    writeFile((dir.path() / leftover / "bin/framory").string(), "copy");
    fs::create_directories(dir.path() / (prefix + "not-a-uuid"));
    fs::create_directories(dir.path() / (".Other.update-" + uuid()));
    fs::create_directories(dir.path() / "elsewhere");
    writeFile((dir.path() / "elsewhere/keep.txt").string(), "keep");
    const std::string link = prefix + uuid();
    // The link carries a leftover-shaped name but must stay, and the folder it points to must keep
    // its contents.
    fs::create_symlink("elsewhere", dir.path() / link);
    const std::string file = prefix + uuid();
    writeFile((dir.path() / file).string(), "a file");
    // A swap at work holds its copy locked.
    const std::string busy = prefix + uuid();
    fs::create_directories(dir.path() / busy);
    // The exclusive flock lasts until the descriptor is closed, which happens only after the
    // clean-up has run.
    const int held = ::open((dir.path() / busy).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // The call still reports success when it skips entries it must keep.
    EXPECT_TRUE(FolderSwap::removeStaleSiblings(qt(target)));
    ::close(held);

    std::vector<std::string> expected{".Other.update-", busy, file, link, prefix + "not-a-uuid", "Framory [1]*",
                                      "elsewhere"};
    std::vector<std::string> names = topLevelNames(dir.path());
    // The random suffix of the other name's entry is cut off so the listing can be compared with a
    // fixed string.
    for (std::string& name : names)
        if (name.rfind(".Other.update-", 0) == 0)
            name = ".Other.update-";
    // Only the expected list is sorted, so topLevelNames is relied on to return names in sorted
    // order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(readFile((dir.path() / "elsewhere/keep.txt").string()), "keep");
}

} // namespace
