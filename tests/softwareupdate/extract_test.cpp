// The 7z and zip extractors against archives made by the real tools: the
// same tree as 7z x and unzip give, progress and interruption, and every
// failure's code and text.
#include "extract_support.h"

#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using namespace framory::test;

namespace {

// Everything an application folder holds: a file two folders deep, a
// script, plain and empty files, an empty folder, a name beyond ASCII and
// the link of a versioned framework.
void makeFixtureTree(const fs::path& root)
{
    // Modes are set with chmod where the listing must show fixed bits rather than whatever the
    // umask gave.
    fs::create_directories(root / "a/b");
    fs::create_directories(root / "bin");
    fs::create_directories(root / "emptydir");
    fs::create_directories(root / "Versions/A");
    writeFile((root / "a/b/deep.txt").string(), "two folders deep\n");
    writeFile((root / "bin/run.sh").string(), "#!/bin/sh\necho run\n");
    ::chmod((root / "bin/run.sh").c_str(), 0755);
    writeFile((root / "plain.txt").string(), std::string(3000, 'p'));
    ::chmod((root / "plain.txt").c_str(), 0644);
    writeFile((root / "empty.txt").string(), "");
    ::chmod((root / "empty.txt").c_str(), 0644);
    writeFile((root / "na\xc3\xafve-\xc3\xbc.txt").string(), "utf-8\n");
    writeFile((root / "Versions/A/file").string(), "framework\n");
    // A relative target, so the link resolves inside whichever copy of the tree it lands in.
    fs::create_symlink("A", root / "Versions/Current");
}

struct Packing {
    const char* name;
    ArchiveFormat format;
    void (*pack)(const fs::path& tree, const std::string& archive);
};

// Lets gtest print a Packing by its name rather than as raw bytes.
void PrintTo(const Packing& packing, std::ostream* out)
{
    *out << packing.name;
}

void packSolid7z(const fs::path& tree, const std::string& archive)
{
    runIn(tree, {"7z", "a", "-snl", "-bd", "-bso0", archive, "."});
}

void packLzma7z(const fs::path& tree, const std::string& archive)
{
    // -ms=off turns solid mode off, so each file becomes its own LZMA stream.
    runIn(tree, {"7z", "a", "-snl", "-bd", "-bso0", "-m0=lzma", "-ms=off", archive, "."});
}

void packBsdtar7z(const fs::path& tree, const std::string& archive)
{
    // bsdtar receives the sorted top-level names from inside the folder rather than one path.
    std::vector<std::string> argv{"bsdtar", "--format", "7zip", "-cf", archive};
    for (const std::string& name : topLevelNames(tree))
        argv.push_back(name);
    runIn(tree, argv);
}

// The fixture tree beside a file large enough for a block with independent
// parts: the parallel extraction.
void packWithParts(const fs::path& tree, const std::string& archive)
{
    // A 6 MiB file with noise windows at 1 MiB and 5 MiB. It is written into the source tree, so
    // the comparisons against the tree include it.
    writeFile((tree / "big.txt").string(), mixedContent(6u << 20, {1u << 20, 5u << 20}, 7));
    packLzma2WithParts(tree, archive);
}

void packZip(const fs::path& tree, const std::string& archive)
{
    // -r recurses into folders, and -y stores links as links.
    runIn(tree, {"zip", "-qry", archive, "."});
}

// What the zip extractor makes of a link entry: an ordinary file holding the
// target's text, with the link's permission bits (zip -y stores 0777).
void linksToFiles(const fs::path& root)
{
    // Links are collected first and replaced afterwards, so the tree is not changed while it is
    // being walked. Example: Versions/Current -> A becomes a 1-byte file holding "A" with mode
    // 777, which the zip case checks for.
    std::vector<fs::path> links;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        if (fs::is_symlink(it->symlink_status()))
            links.push_back(it->path());
    for (const fs::path& link : links) {
        const std::string target = fs::read_symlink(link).string();
        fs::remove(link);
        writeFile(link.string(), target);
        fs::permissions(link, fs::all_all);
    }
}

void peerExtract(ArchiveFormat format, const std::string& archive, const fs::path& output)
{
    // 7z gets -snl so it restores links. unzip restores them on its own, which is why linksToFiles
    // is later applied to its output.
    const ProcessResult result =
        format == ArchiveFormat::SevenZip
            ? runProcess({"7z", "x", "-snl", "-bd", "-bso0", "-o" + output.string(), archive})
            : runProcess({"unzip", "-q", archive, "-d", output.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
}

const Packing kPackings[] = {
    {"SolidLzma2", ArchiveFormat::SevenZip, packSolid7z},
    {"SolidLzma2Parts", ArchiveFormat::SevenZip, packWithParts},
    {"LzmaNotSolid", ArchiveFormat::SevenZip, packLzma7z},
    {"Bsdtar", ArchiveFormat::SevenZip, packBsdtar7z},
    {"Zip", ArchiveFormat::Zip, packZip},
};

class ExtractTree : public testing::TestWithParam<Packing> {};

// Our output must match the peer tool's byte for byte through diff, and its modes and links
// through the listing. It must also match the source tree. For zip, the peer's output and the tree
// have their links turned into files first, to match what our zip extractor writes.
TEST_P(ExtractTree, MatchesThePeersExtraction)
{
    TempDir dir;
    makeFixtureTree(dir.path() / "tree");
    const std::string archive = dir.file("update.archive");
    GetParam().pack(dir.path() / "tree", archive);

    const Extracted ours = extractArchive(GetParam().format, archive, dir.file("ours"));
    // The first error text, if any, goes into the failure message.
    ASSERT_EQ(ours.code, 0) << (ours.errors.empty() ? "" : ours.errors.front());
    EXPECT_TRUE(ours.errors.empty());
    peerExtract(GetParam().format, archive, dir.path() / "peer");
    if (GetParam().format == ArchiveFormat::Zip) {
        linksToFiles(dir.path() / "peer");
        linksToFiles(dir.path() / "tree");
        EXPECT_NE(treeListing(dir.path() / "ours").find("f Versions/Current 777 1\n"), std::string::npos);
    }

    EXPECT_EQ(diffTrees(dir.path() / "ours", dir.path() / "peer"), 0);
    EXPECT_EQ(treeListing(dir.path() / "ours"), treeListing(dir.path() / "peer"));
    EXPECT_EQ(treeListing(dir.path() / "ours"), treeListing(dir.path() / "tree"));
}

INSTANTIATE_TEST_SUITE_P(Packers, ExtractTree, testing::ValuesIn(kPackings),
                         [](const testing::TestParamInfo<Packing>& info) { return std::string(info.param.name); });

// libarchive converts names through the thread's locale: under "C" the name
// beyond ASCII would be lost, unless the extractor sets its own.
TEST(ExtractUnderCLocale, KeepsNamesBeyondAscii)
{
    TempDir dir;
    makeFixtureTree(dir.path() / "tree");
    packSolid7z(dir.path() / "tree", dir.file("update.7z"));
    packZip(dir.path() / "tree", dir.file("update.zip"));

    makeFixtureTree(dir.path() / "partsTree");
    packWithParts(dir.path() / "partsTree", dir.file("parts.7z"));

    // The old locale name is copied into a std::string, since the pointer setlocale returns may be
    // overwritten by the next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const Extracted sevenZip = extractArchive(ArchiveFormat::SevenZip, dir.file("update.7z"), dir.file("7z"));
    const Extracted zip = extractArchive(ArchiveFormat::Zip, dir.file("update.zip"), dir.file("zip"));
    const Extracted parts = extractArchive(ArchiveFormat::SevenZip, dir.file("parts.7z"), dir.file("parts"));
    // The locale is restored before any check runs, so later tests get it back even when a check
    // here fails.
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(sevenZip.code, 0);
    EXPECT_EQ(zip.code, 0);
    EXPECT_EQ(treeListing(dir.path() / "7z"), treeListing(dir.path() / "tree"));
    EXPECT_EQ(parts.code, 0);
    EXPECT_EQ(treeListing(dir.path() / "parts"), treeListing(dir.path() / "partsTree"));
    // Links become files only now, because the 7z and parts comparisons above need the tree's real
    // link.
    linksToFiles(dir.path() / "tree");
    EXPECT_EQ(treeListing(dir.path() / "zip"), treeListing(dir.path() / "tree"));
}

// ---- progress and interruption ---------------------------------------------

struct ProgressCase {
    const char* name;
    ArchiveFormat format;
    std::vector<double> progress;   // of four entries
    // 1 for 7z and 5 for zip, and no error text in either case.
    int interrupted;                // the code of a stop after the first report
};

// Four 100-byte files named 1 to 4, each filled with its own digit, packed as non-solid 7z or as
// zip.
class ExtractProgress : public testing::TestWithParam<ProgressCase> {
protected:
    // Four files and no folder entries.
    std::string fourEntries(const TempDir& dir) const
    {
        fs::create_directories(dir.path() / "four");
        for (const char* name : {"1", "2", "3", "4"})
            writeFile((dir.path() / "four" / name).string(), std::string(100, name[0]));
        const std::string archive = dir.file("four.archive");
        if (GetParam().format == ArchiveFormat::SevenZip)
            packLzma7z(dir.path() / "four", archive);
        else
            packZip(dir.path() / "four", archive);
        return archive;
    }
};

// With stopAfter 1, the delegate interrupts right after the first progress report. Exactly one
// file may then exist, with the format's code and no error text.
TEST_P(ExtractProgress, ReportsEachEntryAndStopsWhenAsked)
{
    TempDir dir;
    const std::string archive = fourEntries(dir);

    const Extracted all = extractArchive(GetParam().format, archive, dir.file("all"));
    EXPECT_EQ(all.code, 0);
    // 7z reports 25 per entry up to 100. Zip reports a 0 first and then 25 per entry, so five
    // reports for four entries.
    EXPECT_EQ(all.progress, GetParam().progress);
    EXPECT_EQ(topLevelNames(dir.path() / "all").size(), 4u);

    const Extracted stopped = extractArchive(GetParam().format, archive, dir.file("stopped"), 1);
    EXPECT_EQ(stopped.code, GetParam().interrupted);
    EXPECT_TRUE(stopped.errors.empty());
    EXPECT_EQ(stopped.progress.size(), 1u);
    EXPECT_EQ(topLevelNames(dir.path() / "stopped").size(), 1u);
}

TEST_P(ExtractProgress, EmptyArchiveGivesNothing)
{
    TempDir dir;
    const std::string archive = dir.file("empty.archive");
    if (GetParam().format == ArchiveFormat::SevenZip)
        ASSERT_EQ(runProcess({"bsdtar", "--format", "7zip", "-cf", archive, "-T", "/dev/null"}).exitCode, 0);
    else
        ASSERT_EQ(runProcess({"python3", "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').close()",
                              archive})
                      .exitCode,
                  0);
    // An empty archive must succeed with no progress, no errors and no files.
    const Extracted empty = extractArchive(GetParam().format, archive, dir.file("out"));
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(empty.progress.empty());
    EXPECT_TRUE(empty.errors.empty());
    EXPECT_TRUE(topLevelNames(dir.path() / "out").empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ExtractProgress,
                         testing::Values(ProgressCase{"SevenZip", ArchiveFormat::SevenZip, {25, 50, 75, 100}, 1},
                                         ProgressCase{"Zip", ArchiveFormat::Zip, {0, 25, 50, 75, 100}, 5}),
                         [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// ---- failures ----------------------------------------------------------------

const std::string kNoArchiveText = "Error 17 while openning archive and reading headers in SzArEx_Open";

std::vector<std::string> one(const std::string& text)
{
    return {text};
}

// A file that holds `marker` somewhere, packed without compression.
std::string storedArchive(const TempDir& dir, ArchiveFormat format, const std::string& marker)
{
    fs::create_directories(dir.path() / "stored");
    writeFile(dir.file("stored/data.txt"), std::string(500, 'x') + marker + std::string(500, 'y'));
    const std::string archive = dir.file(format == ArchiveFormat::SevenZip ? "stored.7z" : "stored.zip");
    if (format == ArchiveFormat::SevenZip)
        runIn(dir.path() / "stored", {"7z", "a", "-bd", "-bso0", "-m0=copy", archive, "data.txt"});
    else
        runIn(dir.path() / "stored", {"zip", "-q0", archive, "data.txt"});
    return archive;
}

// Flips one byte inside the marker of a stored archive: the entry's data,
// not its headers.
void damageData(const std::string& archive, const std::string& marker)
{
    const std::string bytes = readFile(archive);
    const std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Flips the middle byte of the first occurrence, e.g. at + 12 for the 24-character marker used
    // below.
    flipByte(archive, static_cast<long>(at + marker.size() / 2));
}

TEST(ExtractFailure, MissingArchive)
{
    TempDir dir;
    const Extracted sevenZip = extractArchive(ArchiveFormat::SevenZip, dir.file("missing.7z"), dir.file("a"));
    // The two formats fail differently: 7z gives code 2 with a text, zip gives code 4 without one.
    EXPECT_EQ(sevenZip.code, 2);
    EXPECT_EQ(sevenZip.errors, one("Error 2 with 7z file in InFile_Open"));
    const Extracted zip = extractArchive(ArchiveFormat::Zip, dir.file("missing.zip"), dir.file("b"));
    EXPECT_EQ(zip.code, 4);
    EXPECT_TRUE(zip.errors.empty());
}

TEST(ExtractFailure, WrongFormatIsNoArchive)
{
    TempDir dir;
    writeFile(dir.file("text.txt"), "just some text, no archive\n");
    const std::string zipArchive = storedArchive(dir, ArchiveFormat::Zip, "marker");
    const std::string sevenZipArchive = storedArchive(dir, ArchiveFormat::SevenZip, "marker");
    // Plain text and an archive of the other format must both be rejected the same way. The output
    // folders stay empty, as checked after the loops.
    for (const std::string& file : {dir.file("text.txt"), zipArchive}) {
        const Extracted sevenZip = extractArchive(ArchiveFormat::SevenZip, file, dir.file("out7z"));
        EXPECT_EQ(sevenZip.code, 2) << file;
        EXPECT_EQ(sevenZip.errors, one(kNoArchiveText)) << file;
    }
    for (const std::string& file : {dir.file("text.txt"), sevenZipArchive}) {
        const Extracted zip = extractArchive(ArchiveFormat::Zip, file, dir.file("outzip"));
        EXPECT_EQ(zip.code, 4) << file;
        EXPECT_TRUE(zip.errors.empty()) << file;
    }
    EXPECT_TRUE(topLevelNames(dir.path() / "out7z").empty());
    EXPECT_TRUE(topLevelNames(dir.path() / "outzip").empty());
}

TEST(ExtractFailure, TruncatedSevenZipHeaders)
{
    TempDir dir;
    const std::string archive = storedArchive(dir, ArchiveFormat::SevenZip, "marker");
    // Cutting 40 bytes from the end hits the headers, which a 7z archive keeps at the end of the
    // file.
    fs::resize_file(archive, fs::file_size(archive) - 40);
    const Extracted result = extractArchive(ArchiveFormat::SevenZip, archive, dir.file("out"));
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.errors, one("Error 16 while openning archive and reading headers in SzArEx_Open"));
}

TEST(ExtractFailure, DamagedStoredDataFailsItsCheck)
{
    TempDir dir;
    const std::string marker = "the-marker-in-the-middle";
    const std::string sevenZip = storedArchive(dir, ArchiveFormat::SevenZip, marker);
    const std::string zip = storedArchive(dir, ArchiveFormat::Zip, marker);
    // Only the stored data is damaged, so the headers still open. The 7z error appears while
    // extracting, and the zip error when the current file is closed.
    damageData(sevenZip, marker);
    damageData(zip, marker);

    const Extracted fromSevenZip = extractArchive(ArchiveFormat::SevenZip, sevenZip, dir.file("out7z"));
    EXPECT_EQ(fromSevenZip.code, 2);
    EXPECT_EQ(fromSevenZip.errors, one("Error 3 while extracting in SzArEx_Extract"));
    const Extracted fromZip = extractArchive(ArchiveFormat::Zip, zip, dir.file("outzip"));
    EXPECT_EQ(fromZip.code, 2);
    EXPECT_EQ(fromZip.errors, one("error -105 with zipfile in unzCloseCurrentFile"));
}

TEST(ExtractFailure, BrokenDeflateStream)
{
    TempDir dir;
    // The Python zipfile module writes a 30-byte local header followed by the name here, so offset
    // 30 + 8 = 38 is the first byte of data.
    const std::string archive = dir.file("broken.zip");
    // The first byte of the entry's deflate stream says "block type 3",
    // which does not exist.
    const char* script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('data.txt', 'compressible ' * 1000)\n"
        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "data[30 + len('data.txt')] = 0xff\n"
        "open(sys.argv[1], 'wb').write(data)\n";
    ASSERT_EQ(runProcess({"python3", "-c", script, archive}).exitCode, 0);
    const Extracted result = extractArchive(ArchiveFormat::Zip, archive, dir.file("out"));
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.errors, one("error -3 with zipfile in unzReadCurrentFile"));
}

// Root ignores permissions: a file where a folder must go is what stops
// the folder's creation on any machine.
TEST(ExtractFailure, FileWhereAFolderMustGo)
{
    TempDir dir;
    fs::create_directories(dir.path() / "tree/a");
    writeFile(dir.file("tree/a/f"), "inside\n");
    packLzma7z(dir.path() / "tree", dir.file("update.7z"));
    packZip(dir.path() / "tree", dir.file("update.zip"));
    for (const char* out : {"out7z", "outzip"}) {
        // A file named "a" in each output takes the place of the folder "a" the archive needs. 7z
        // must report code 3 with the system's text, and zip code 3 naming the folder.
        fs::create_directories(dir.path() / out);
        writeFile((dir.path() / out / "a").string(), "in the way\n");
    }
    const Extracted sevenZip = extractArchive(ArchiveFormat::SevenZip, dir.file("update.7z"), dir.file("out7z"));
    EXPECT_EQ(sevenZip.code, 3);
    EXPECT_EQ(sevenZip.errors, one("Not a directory"));
    const Extracted zip = extractArchive(ArchiveFormat::Zip, dir.file("update.zip"), dir.file("outzip"));
    EXPECT_EQ(zip.code, 3);
    EXPECT_EQ(zip.errors, one("can't create directory '" + dir.file("outzip") + "/a', error: system:20"));
}

// Extracts in a child whose files may not grow past `limit` bytes (the
// signal ignored, so writes fail with EFBIG instead): code and first report.
std::pair<int, std::string> extractWithFileSizeLimit(ArchiveFormat format, const std::string& archive,
                                                     const std::string& output, rlim_t limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, "pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const Extracted result = extractArchive(format, archive, output);
        const std::string report = std::to_string(result.code) + "\n" + (result.errors.empty() ? "" : result.errors[0]);
        const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t newline = report.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || newline == std::string::npos)
        return {-1, report};
    return {std::stoi(report.substr(0, newline)), report.substr(newline + 1)};
}

// A 256 KiB file against a 64 KiB limit. The 7z extractor must report code 3 and the zip extractor
// code 6, each with its own text.
TEST(ExtractFailure, FileSizeLimitFailsTheWrite)
{
    TempDir dir;
    fs::create_directories(dir.path() / "tree");
    writeFile(dir.file("tree/big.bin"), std::string(256 * 1024, 'b'));
    packLzma7z(dir.path() / "tree", dir.file("update.7z"));
    packZip(dir.path() / "tree", dir.file("update.zip"));
    EXPECT_EQ(extractWithFileSizeLimit(ArchiveFormat::SevenZip, dir.file("update.7z"), dir.file("out7z"), 64 * 1024),
              std::make_pair(3, std::string("Write file error, line 195")));
    EXPECT_EQ(extractWithFileSizeLimit(ArchiveFormat::Zip, dir.file("update.zip"), dir.file("outzip"), 64 * 1024),
              std::make_pair(6, std::string("error in writing extracted file")));
}

} // namespace
