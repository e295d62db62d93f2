/*
 * Tests the short-record log: the orv_log streams per level, the orv_log_record and printf-style
 * formatted_log writers, and Logging::initialize, which picks the file. Each record begins with a
 * header of level, local time and thread id. Before initialize, info goes to standard output;
 * trace is never written anywhere. Logging state persists across tests, so each test initializes
 * into its own temporary folder, and the death test runs in a child process that never called
 * initialize.
 */
#include "orvane/orv_log.h"

#include "log/log_text.h"
#include "support/log_capture.h"
#include "orvane/datetime.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

using namespace orvane;
using namespace framory::test;

namespace {

// A header looks like [orvane][info][20250101_120000][0x1a2b], with the time as yyyymmdd_hhmmss.
const std::string header = R"(\[orvane\]\[(error|warning|info)\]\[\d{8}_\d{6}\]\[0x[0-9a-f]+\])";

std::string lastLine(const std::string& path)
{
    const auto all = lines(readFile(path));
    return all.empty() ? std::string() : all.back();
}

} // namespace

// Runs in a fresh process: no earlier test may have started the log file.
TEST(ShortRecordLogDeathTest, BeforeInitializeInfoGoesToStandardOutputAndTraceNowhere)
{
    // The threadsafe style re-runs the test binary for the child; its checks come back only as the
    // exit code, which the parent requires to be 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StreamCapture out(std::cout);
            orv_log_record(orv_log_info, "[slideshow_produce] done.");
            orv_log_record(orv_log_trace, "[slideshow_produce] hidden");
            formatted_log(orv_log_trace, "%s", "hidden too");
            const bool ok = std::regex_match(out.text(), std::regex(header + R"(\[slideshow_produce\] done\.\n)"));
            std::exit(ok && Logging::logFile().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ShortRecordLog, EmptyOnlyForTheDiscardingStream)
{
    // Trace is the discarding stream; reset(nullptr) makes any stream empty, and recording to it
    // then does nothing.
    EXPECT_TRUE(orv_log_trace.empty());
    EXPECT_FALSE(orv_log_info.empty());
    orv_log detached(std::cout, "detached");
    detached.reset(nullptr);
    EXPECT_TRUE(detached.empty());
    orv_log_record(detached, "nothing happens");
}

class ShortRecordLogZones : public testing::TestWithParam<const char*> {};

TEST_P(ShortRecordLogZones, RecordsGoToAUtcNamedFileWithLocalTimeHeaders)
{
    ScopedTimeZone zone(GetParam());
    TempDir dir;
    const time_t before = std::time(nullptr);
    Logging::initialize(dir.path().string());
    const time_t after = std::time(nullptr);

    const std::string path = Logging::logFile();
    // The file name uses UTC time and must match the second before or the second after initialize.
    const std::string early = dir.file("orvane_" + log_text::formatUtc(before, "%Y%m%d_%H-%M-%S") + "UTC.log");
    const std::string late = dir.file("orvane_" + log_text::formatUtc(after, "%Y%m%d_%H-%M-%S") + "UTC.log");
    EXPECT_TRUE(path == early || path == late) << path;

    orv_log_record(orv_log_warning, "[decoder] late packet ", 42);
    const time_t now = std::time(nullptr);
    const std::string record = lastLine(path);
    EXPECT_TRUE(std::regex_match(record, std::regex(header + R"(\[decoder\] late packet 42)"))) << record;
    // The header shows the zone's wall-clock time.
    const std::string stamp = record.substr(record.find("][", 9) + 2, 15);
    // The stamp is the zone's local time in the default format, taken at either clock read around
    // the write.
    EXPECT_TRUE(stamp == formatDateTime(after, defaultDateTimeFormat) || stamp == formatDateTime(now, defaultDateTimeFormat))
        << stamp;
    orv_log_record(orv_log_trace, "never written");
    // The trace record leaves the last line unchanged.
    EXPECT_EQ(lastLine(path), record);

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Zones, ShortRecordLogZones, testing::Values("America/New_York", "Asia/Kolkata"));

TEST(ShortRecordLog, SecondInitializeMovesRecordsAndKeepsTheFirstFile)
{
    TempDir first, second;
    Logging::initialize(first.path().string());
    const std::string firstPath = Logging::logFile();
    orv_log_record(orv_log_error, "[a] first");
    // The second initialize switches to a new file, and the first keeps only its own record.
    Logging::initialize(second.path().string());
    orv_log_record(orv_log_info, "[a] second");

    EXPECT_NE(Logging::logFile(), firstPath);
    const auto firstLines = lines(readFile(firstPath));
    ASSERT_EQ(firstLines.size(), 1u);
    EXPECT_NE(firstLines[0].find("[a] first"), std::string::npos);
    EXPECT_NE(lastLine(Logging::logFile()).find("[a] second"), std::string::npos);
}

TEST(ShortRecordLog, InitializeInTheSameSecondAppends)
{
    TempDir dir;
    const time_t now = std::time(nullptr);
    // Files for now through now+2 make sure initialize meets an existing name whichever second it
    // lands in, and it appends to that file.
    for (time_t t = now; t <= now + 2; ++t)
        std::ofstream(dir.file("orvane_" + log_text::formatUtc(t, "%Y%m%d_%H-%M-%S") + "UTC.log")) << "earlier\n";
    Logging::initialize(dir.path().string());
    orv_log_record(orv_log_info, "[a] later");

    const auto all = lines(readFile(Logging::logFile()));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "earlier");
}

TEST(ShortRecordLog, MissingFolderLosesRecordsQuietly)
{
    TempDir dir;
    const std::string missing = dir.file("missing");
    // The missing folder is not created and the records are dropped without error, yet logFile
    // still names a file under it.
    Logging::initialize(missing);
    orv_log_record(orv_log_error, "[a] lost");
    formatted_log(orv_log_info, "%d lost", 2);
    EXPECT_FALSE(boost::filesystem::exists(missing));
    EXPECT_EQ(Logging::logFile().rfind(missing + "/orvane_", 0), 0u);
}

TEST(ShortRecordLog, FormattedRecordsOfAnyLengthStayOnOneLine)
{
    TempDir dir;
    Logging::initialize(dir.path().string());
    // For each length, the record stays a single line holding exactly that many y's; 7 is the
    // length of "[long] ".
    for (const size_t length : {0u, 1021u, 1022u, 2047u, 5000u}) {
        const std::string text(length, 'y');
        formatted_log(orv_log_info, "[%s] %s", "long", text.c_str());
        orv_log_info.stream->flush();   // formatted records are not flushed one by one
        const std::string record = lastLine(Logging::logFile());
        EXPECT_TRUE(std::regex_match(record, std::regex(header + R"(\[long\] y*)"))) << length;
        EXPECT_EQ(record.size() - record.find("[long] ") - 7, length);
    }
}
