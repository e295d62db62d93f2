/*
 * Tests the Log text log, which sends each record both to standard output and to a file given as a
 * wide path. A record starts with a UTC stamp and a thread id, then the level number in brackets
 * and an optional tag, and the console text matches the file exactly. Also checked: appending to
 * existing files, creating folders, owner-only permissions, standard output alone when no file
 * opens, whole lines from two threads, and UTC time in any zone.
 */
#include "orvane/log.h"

#include "log/log_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

using namespace orvane;
using namespace framory::test;

namespace {

// Matches a stamp such as 20251213_01-31-50UTC and the thread id; each expected pattern adds a
// second space and the level.
const std::string head = R"(\d{8}_\d{2}-\d{2}-\d{2}UTC \(0x[0-9a-f]+\) )";

// Widens each byte to one wide character, which is enough for the ASCII temporary paths used here.
std::wstring widePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

} // namespace

TEST(SdkTextLog, LinesGoToFileAndStandardOutput)
{
    TempDir dir;
    const std::string path = dir.file("sdk.log");
    StreamCapture out(std::cout);
    {
        // The log sits in its own block so it is destroyed before the file is read.
        const auto log = boost::make_shared<Log>(widePath(path));
        log->write(LogLevel::Debug, "AuthPerform", "abc");
        log->write("progress");
        log->write(LogLevel::Error, std::string("failed"));
        log->write(LogLevel::Notice, "Tagged", boost::format("%1% of %2%") % 1 % 2);
        // Too few arguments: the missing ones show as placeholders.
        EXPECT_NO_THROW(log->write(boost::format("x=%1% y=%2%") % 7));
    }
    const std::string file = readFile(path);
    EXPECT_EQ(out.text(), file);
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 5u);
    // Levels show as numbers: Debug 6, an untagged write's default 4, Error 2 and Notice 3. A tag
    // adds two spaces before its bracket.
    const std::string expected[] = {
        head + R"( \[6\]  \[AuthPerform\] abc)",
        head + R"( \[4\] progress)",
        head + R"( \[2\] failed)",
        head + R"( \[3\]  \[Tagged\] 1 of 2)",
        head + R"( \[4\] x=7 y=%2%)",
    };
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(std::regex_match(written[i], std::regex(expected[i]))) << written[i];
    EXPECT_EQ(file.back(), '\n');
}

TEST(SdkTextLog, AppendsToAnExistingPrivateFileAndCreatesFolders)
{
    TempDir dir;
    const std::string existing = dir.file("existing.log");
    std::ofstream(existing) << "earlier\n";
    const std::string nested = dir.file("a/b/new.log");
    StreamCapture out(std::cout);
    // Each temporary Log is destroyed at the end of its statement, before the files are read back.
    Log(widePath(existing)).write("later");
    Log(widePath(nested)).write("first");

    const auto kept = lines(readFile(existing));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], "earlier");
    EXPECT_NE(kept[1].find("[4] later"), std::string::npos);

    EXPECT_NE(readFile(nested).find("[4] first"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SdkTextLog, WithoutAFileWritesToStandardOutputOnly)
{
    TempDir dir;
    StreamCapture out(std::cout);
    Log::createEmpty()->write("one");
    // Both createEmpty and an empty path leave standard output as the only target.
    Log(std::wstring()).write("two");
    // A path that cannot be opened (a folder stands in the way).
    Log(widePath(dir.path().string())).write("three");

    const auto printed = lines(out.text());
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_NE(printed[2].find("[4] three"), std::string::npos);
}

TEST(SdkTextLog, ThreadsWriteWholeLines)
{
    TempDir dir;
    const std::string path = dir.file("threads.log");
    StreamCapture out(std::cout);
    const auto log = boost::make_shared<Log>(widePath(path));
    // Two threads write 200 records of 300 characters each; all 400 lines must match whole, with a
    // single tag and unbroken text.
    const std::string longText(300, 'x');
    auto writer = [&](const std::string& tag) {
        for (int i = 0; i < 200; ++i)
            log->write(LogLevel::Info, tag, longText);
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();

    const auto written = lines(readFile(path));
    ASSERT_EQ(written.size(), 400u);
    const std::regex whole(head + R"( \[4\]  \[[AB]\] x{300})");
    for (const auto& line : written)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST(SdkTextLog, TimeIsUtcWhateverTheZone)
{
    for (const char* zone : {"America/New_York", "Asia/Kolkata"}) {
        ScopedTimeZone local(zone);
        const time_t before = std::time(nullptr);
        // The stamp is taken between two clock reads and must equal the UTC text of one of them.
        const std::string stamp = Log::formatDateTime();
        const time_t after = std::time(nullptr);
        EXPECT_TRUE(stamp == log_text::formatUtc(before, "%Y%m%d_%H-%M-%SUTC") ||
                    stamp == log_text::formatUtc(after, "%Y%m%d_%H-%M-%SUTC"))
            << zone << " " << stamp;
        EXPECT_TRUE(std::regex_match(Log::formatLogHead(), std::regex(head)));
    }
    // The UTC text itself, independent of the clock.
    EXPECT_EQ(log_text::formatUtc(1765589510, "%Y%m%d_%H-%M-%SUTC"), "20251213_01-31-50UTC");
}
