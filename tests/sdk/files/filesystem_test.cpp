/*
 * Tests the helpers that turn outside text into folder entries and paths. These are
 * filterInvalidSymbols in narrow and wide form, legalPathForTitle, fixDirBaseName, unique and
 * temporary path generation, and the extension and cropping helpers, along with directory and file
 * creation. A parameterised suite feeds hostile titles through every name maker and then creates
 * each result on disk, proving it stays one entry inside its folder. Path limits are checked to
 * all report INT_MAX with no limit in force.
 */
#include "orvane/encoding.h"
#include "orvane/filesystem.h"
#include "orvane/path_utils.h"
#include "support/temp_dir.h"
#include "support/log_capture.h"

#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = boost::filesystem;
using orvane::utils::Filesystem;

TEST(Filesystem, FilterInvalidSymbols)
{
    struct Case {
        std::string name, filtered;
    };
    // Control bytes, an embedded NUL and the two-byte C1 control each become a space and runs of
    // them collapse to one, while non-ASCII letters pass through untouched.
    const Case cases[] = {
        {" my:photo?*<1>/x ", "myphoto 1 x"},
        {"a\\b|c", "a b c"},
        {"a:*b", "a b"},
        {"::", "::"},                     // only removable characters: kept as given
        {" */", "_"},                     // nothing left: never an empty name
        {"tab\tline\nfeed\r\x01\x1f\x7f" "end", "tab line feed end"},
        {std::string("nul\0byte", 8), "nul byte"},
        {"c1\xC2\x85" "control", "c1 control"},
        {"Ünïcödé 日本", "Ünïcödé 日本"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Filesystem::filterInvalidSymbols(c.name), c.filtered) << c.name;
        // The wide overload given false must match the narrow result case by case.
        EXPECT_EQ(Filesystem::filterInvalidSymbols(orvane::utf8_to_wstring(c.name), false),
                  orvane::utf8_to_wstring(c.filtered)) << c.name;
    }
}

// Every way that outside text becomes one folder entry.
class HostileName : public testing::TestWithParam<std::string> {};

TEST_P(HostileName, StaysOneEntryInsideItsFolder)
{
    framory::test::TempDir root;
    const std::string title = GetParam();
    // The four ways a title becomes a name are the legal path title, both filter overloads and the
    // folder base name maker.
    const std::string names[] = {
        orvane::legalPathForTitle(title),
        Filesystem::filterInvalidSymbols(title),
        orvane::wstring_to_utf8(Filesystem::filterInvalidSymbols(orvane::utf8_to_wstring(title))),
        Filesystem::fixDirBaseName(fs::path(title)),
    };
    int made = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE("made \"" + name + "\"");
        EXPECT_NE(name, "");
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        // 255 bytes is the usual limit for a single name on Linux file systems.
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(name.find('/'), std::string::npos);
        for (unsigned char c : name)
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int(c);
        // Whole UTF-8: nothing was cut inside a sequence.
        EXPECT_EQ(orvane::wstring_to_utf8(orvane::utf8_to_wstring(name)), name);

        // Made for real, each in a folder of its own.
        const fs::path folder = root.path() / std::to_string(++made);
        // Each name gets its own numbered folder, so two makers giving the same name do not
        // collide.
        fs::create_directory(folder);
        // create_directory returns true only when it made a new directory.
        ASSERT_TRUE(fs::create_directory(folder / name));
        // Canonical paths resolve any dot segments, so equal parents show the name neither climbed
        // out nor went deeper.
        EXPECT_EQ(fs::canonical(folder / name).parent_path(), fs::canonical(folder));
    }
}

// The titles cover empty and dot names, traversal, separators, control and NUL bytes, and names
// over 255 bytes; for example, 150 "é" make 300 bytes, and byte 255 falls inside a two-byte pair.
INSTANTIATE_TEST_SUITE_P(Filesystem, HostileName, testing::Values(
    "", ".", "..", "...", "a/../b", "../../etc/passwd", "/", " .. ", "\x01\x02\x1f", std::string("a\0b", 3),
    "*/", "???", "\\", std::string(300, 'a'), std::string(300, '.'),
    // 2-, 3- and 4-byte sequences that a cut at 255 bytes would split.
    [] { std::string s; for (int i = 0; i < 150; ++i) s += "é"; return s; }(),
    [] { std::string s = "x"; for (int i = 0; i < 100; ++i) s += "€"; return s; }(),
    [] { std::string s = "xyz"; for (int i = 0; i < 80; ++i) s += "😀"; return s; }()));

TEST(Filesystem, LegalPathForTitle)
{
    struct Case {
        std::string title, legal;
    };
    // In these cases "con" and "clock" in any letter case gain a leading underscore while
    // "CON.txt" and "COM1" stay. Each listed punctuation character and the tab becomes one
    // underscore, while spaces, '*' and a trailing dot are kept; empty and "." become "_" and ".."
    // becomes "__".
    const Case cases[] = {
        {"con", "_con"},
        {"Con", "_Con"},
        {"clock", "_clock"},
        {"CON.txt", "CON.txt"},
        {"COM1", "COM1"},
        {"a/b:c", "a_b_c"},
        {"why?", "why_"},
        {"<\"|\\>", "_____"},
        {"tab\there", "tab_here"},
        {" spaced * star. ", " spaced * star. "},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
        {"...", "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvane::legalPathForTitle(c.title), c.legal) << c.title;
}

TEST(Filesystem, GenerateUniqueFilePath)
{
    framory::test::TempDir dir;
    std::ofstream(dir.file("Trip.mp4")) << "";
    std::ofstream(dir.file("Trip (2).mp4")) << "";
    // Trip.mp4 and Trip (2).mp4 are taken, so numbering moves on to 3; the extension is accepted
    // without its dot.
    EXPECT_EQ(Filesystem::generateUniqueFilePath(dir.path(), std::string("Trip"), std::string("mp4")),
              dir.path() / "Trip (3).mp4");
    // No Trip.mov exists, so the plain name is used, and the extension's leading dot is not
    // doubled.
    EXPECT_EQ(Filesystem::generateUniqueFilePath(dir.path(), L"Trip", L".mov"), dir.path() / "Trip.mov");
    // The name is filtered first.
    EXPECT_EQ(Filesystem::generateUniqueFilePath(dir.path(), std::string("a/b"), std::string("jpg")),
              dir.path() / "a b.jpg");

    // An empty name is replaced by four hex groups joined by dashes.
    const fs::path generated = Filesystem::generateUniqueFilePath(dir.path(), std::string(), std::string("mp4"));
    EXPECT_EQ(generated.parent_path(), dir.path());
    EXPECT_TRUE(boost::regex_match(generated.filename().string(),
                                   boost::regex("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}\\.mp4")))
        << generated;
}

TEST(Filesystem, NameHelpers)
{
    EXPECT_EQ(Filesystem::fixExt(std::string("jpg")), ".jpg");
    EXPECT_EQ(Filesystem::fixExt(std::wstring(L".jpg")), L".jpg");
    EXPECT_EQ(Filesystem::fixExt(std::string()), "");
    EXPECT_EQ(Filesystem::fixFilePath("/data/video", "mp4"), "/data/video.mp4");
    // Four groups of four hex digits plus three dashes make 19 characters.
    EXPECT_EQ(Filesystem::generateFilename("").size(), 19u);
    EXPECT_EQ(Filesystem::generateFilename("part").substr(19), ".part");

    struct Crop {
        std::wstring name;
        int count;
        std::wstring cropped;
    };
    // With length n and count c, n - c - 1 characters are kept and "~" added, so 8 - 3 - 1 = 4
    // gives "abcd~" and 4 - 1 - 1 = 2 gives "ab~". When that keeps none, as with "abc" and 2, or
    // when the count is zero or negative, the name is unchanged.
    const Crop crops[] = {
        {L"abcdefgh", 3, L"abcd~"}, {L"abc", 2, L"abc"}, {L"abcd", 2, L"a~"},
        {L"abcd", 0, L"abcd"},      {L"abcd", -1, L"abcd"}, {std::wstring(L"ab\xD800x"), 1, L"ab~"},
    };
    for (const Crop& c : crops)
        EXPECT_EQ(Filesystem::cropBaseName(c.name, c.count), c.cropped) << c.count;

    // The part path is the full target name followed by a random four-group id and ".part".
    const fs::path part = Filesystem::generatePartFilePath("/data/video.mp4");
    EXPECT_TRUE(boost::regex_match(part.string(),
                                   boost::regex("/data/video\\.mp4\\.[0-9a-f]{4}(-[0-9a-f]{4}){3}\\.part")))
        << part;

    // INT_MAX for every limit goes with doesLengthLimitExist returning false.
    EXPECT_EQ(Filesystem::maxPathLength(), INT_MAX);
    EXPECT_EQ(Filesystem::maxSelectablePathLength(), INT_MAX);
    EXPECT_EQ(Filesystem::recommendedMaxPathLength(), INT_MAX);
    EXPECT_FALSE(Filesystem::doesLengthLimitExist());
}

TEST(Filesystem, CreateDirAndFile)
{
    framory::test::TempDir dir;
    framory::test::AppLogCapture log;
    // createDir on a folder that already exists returns true.
    EXPECT_TRUE(Filesystem::createDir(dir.path()));
    EXPECT_TRUE(Filesystem::createDir(dir.path() / "a/b"));
    EXPECT_TRUE(Filesystem::isDir(dir.path() / "a/b"));

    // createFile also makes the missing c/d parents.
    EXPECT_TRUE(Filesystem::createFile(dir.path() / "c/d/file"));
    EXPECT_TRUE(Filesystem::exists(dir.path() / "c/d/file"));
    EXPECT_FALSE(Filesystem::isDir(dir.path() / "c/d/file"));
    EXPECT_FALSE(Filesystem::createDir(dir.path() / "c/d/file"));   // a file: false, no log line
    EXPECT_FALSE(Filesystem::exists(dir.path() / "missing"));
    EXPECT_TRUE(log.records().empty());
}
