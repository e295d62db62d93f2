// Archives made to escape the output folder (tests/softwareupdate/
// make_hostile.py): each is refused with its code and report, or made
// harmless, and nothing beside the output folder changes.
#include "extract_support.h"

#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace fs = boost::filesystem;
using namespace framory::test;

namespace {

// One work folder per program: the archives, and a box that holds each
// case's output folder beside a sentinel folder.
struct HostileArchives {
    // Holds the generated archives, the absolute-name target path and the box for the whole test
    // program.
    TempDir work;
    fs::path box() const { return work.path() / "box"; }
    // The path that the absolute-name entries point at lies outside the box; tests check that it
    // never comes to exist.
    std::string absoluteName() const { return work.file("abs-evil"); }
    std::string archive(const std::string& name) const { return work.file("archives/" + name); }

    // The archives are generated once. A non-zero exit of the script throws, so the first call to
    // archives() fails with the script's error output.
    HostileArchives()
    {
        const ProcessResult made = runProcess({"python3", FRAMORY_TEST_SOURCE_DIR "/make_hostile.py",
                                               work.file("archives"), absoluteName()});
        if (made.exitCode != 0)
            throw std::runtime_error("make_hostile.py: " + made.errors);
        // The sentinel folder sits beside each case's output folder, so a write that escapes out/
        // changes the work listing compared in every case.
        fs::create_directories(box() / "sentinel/inner");
        fs::create_directories(box() / "sentinel/x");
        std::ofstream(work.file("box/sentinel/keep.txt")) << "keep\n";
    }
};

// The function-local static builds the archives once, on first use, and shares them across every
// test and parameter.
const HostileArchives& archives()
{
    static const auto made = std::make_unique<HostileArchives>();
    return *made;
}

// A single path element of 256 characters.
const std::string kLongElement(256, 'x');

struct HostileCase {
    const char* name;
    std::string report;   // "" when the case must extract
    // The zip's own outcome where it differs (link entries are files there):
    // its code and report, "{out}" standing for the output folder.
    std::optional<std::pair<int, std::string>> zip;
};

// Makes gtest print a parameter by its case name instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string unsafe(const std::string& name)
{
    return "unsafe entry name '" + name + "'";
}

// Builds the expected link-refusal report, with the error number written in decimal.
std::string link(const std::string& target, int error)
{
    return "Can't create symlink to { " + target + " }, ec = system:" + std::to_string(error);
}

// Builds four 220-character elements and a final one of 216, which makes 1100 characters in all,
// with no single element longer than kLongElement's.
std::string longName()
{
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += std::string(220, 'y') + "/";
    return name + std::string(216, 'y');
}

class HostileArchive : public testing::TestWithParam<std::tuple<HostileCase, ArchiveFormat>> {};

TEST_P(HostileArchive, StaysInsideItsOutputFolder)
{
    const HostileCase& c = std::get<0>(GetParam());
    const ArchiveFormat format = std::get<1>(GetParam());
    const HostileArchives& hostile = archives();
    // Lists the whole work folder, including the archives and the box, before extracting.
    const std::string work = treeListing(hostile.work.path());
    const fs::path output = hostile.box() / "out";
    // Removes any output an earlier case left behind.
    fs::remove_all(output);

    const Extracted result = extractArchive(
        format, hostile.archive(std::string(c.name) + (format == ArchiveFormat::SevenZip ? ".7z" : ".zip")),
        output.string());
    // Removes the output again, so the listing at the end sees only what lies outside it.
    fs::remove_all(output);

    // These are the refusal codes each format gives by default; a zip-specific pair overrides
    // them.
    int code = format == ArchiveFormat::SevenZip ? 5 : 1;
    std::string report = c.report;
    if (format == ArchiveFormat::Zip && c.zip) {
        code = c.zip->first;
        report = c.zip->second;
        // The 5 is the length of "{out}"; only its first occurrence is replaced.
        if (const std::size_t at = report.find("{out}"); at != std::string::npos)
            report.replace(at, 5, output.string());
    }
    if (report.empty()) {
        EXPECT_EQ(result.code, 0);
        EXPECT_TRUE(result.errors.empty());
    } else {
        EXPECT_EQ(result.code, code);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors.front(), report);
    }
    EXPECT_EQ(treeListing(hostile.work.path()), work);
    // symlink_status is used so that even a dangling link at that path would count.
    EXPECT_FALSE(fs::exists(fs::symlink_status(hostile.absoluteName())));
}

// Nine cases times two formats give eighteen tests. The link cases expect a 7z refusal but a clean
// zip extraction.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileArchive,
    testing::Combine(testing::Values(HostileCase{"dotdot", unsafe("../evil"), std::nullopt},
                                     HostileCase{"nested_dotdot", unsafe("a/../../evil"), std::nullopt},
                                     HostileCase{"control", unsafe("ctl\\x01name"), std::nullopt},
                                     HostileCase{"long_element", unsafe(kLongElement), std::nullopt},
                                     HostileCase{"long_name", unsafe(longName()), std::nullopt},
                                     HostileCase{"link_up", link("../../x", EPERM), {{0, ""}}},
                                     HostileCase{"link_absolute", link("/etc", EPERM), {{0, ""}}},
                                     HostileCase{"link_chain", link("d/l1/..", EPERM), {{0, ""}}},
                                     HostileCase{"link_then_file", link("b", EEXIST),
                                                 {{3, "can't create directory '{out}/a', error: system:20"}}}),
                     testing::Values(ArchiveFormat::SevenZip, ArchiveFormat::Zip)),
    [](const auto& info) {
        // The format suffix keeps the two instances of each case apart in the test names.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == ArchiveFormat::SevenZip ? "_7z" : "_zip");
    });

TEST(HostileArchive, AbsoluteNameIsRefused)
{
    const HostileArchives& hostile = archives();
    // Each format gets its own temporary folder; the single report names the absolute path itself.
    for (const ArchiveFormat format : {ArchiveFormat::SevenZip, ArchiveFormat::Zip}) {
        TempDir dir;
        const Extracted result = extractArchive(
            format, hostile.archive(format == ArchiveFormat::SevenZip ? "absolute.7z" : "absolute.zip"),
            dir.file("out"));
        EXPECT_EQ(result.code, format == ArchiveFormat::SevenZip ? 5 : 1);
        EXPECT_EQ(result.errors, std::vector<std::string>{unsafe(hostile.absoluteName())});
        EXPECT_FALSE(fs::exists(fs::symlink_status(hostile.absoluteName())));
    }
}

// Both archives extract into the same folder. Each file's size is the length of its target: "/etc"
// is 4 and "../../x" is 7.
TEST(HostileArchive, ZipLinkEntriesBecomeFilesHoldingTheirTarget)
{
    const HostileArchives& hostile = archives();
    TempDir dir;
    for (const char* name : {"link_up", "link_absolute"})
        ASSERT_EQ(extractArchive(ArchiveFormat::Zip, hostile.archive(std::string(name) + ".zip"), dir.file("out")).code,
                  0);
    EXPECT_EQ(treeListing(dir.path() / "out"), "f abs 777 4\nf up 777 7\n");
    EXPECT_EQ(readFile(dir.file("out/abs")), "/etc");
    EXPECT_EQ(readFile(dir.file("out/up")), "../../x");
}

// The setuid, setgid and sticky bits are stripped, leaving 755, 755 and 644.
TEST(HostileArchive, SpecialModeBitsAreDropped)
{
    const HostileArchives& hostile = archives();
    for (const ArchiveFormat format : {ArchiveFormat::SevenZip, ArchiveFormat::Zip}) {
        TempDir dir;
        const Extracted result = extractArchive(
            format, hostile.archive(format == ArchiveFormat::SevenZip ? "special_bits.7z" : "special_bits.zip"),
            dir.file("out"));
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(treeListing(dir.path() / "out"), "f setgid 755 8\nf setuid 755 8\nf sticky 644 8\n");
    }
}

} // namespace
