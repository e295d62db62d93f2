/*
 * Drives the Log2 application log through init, writes and shutdown, then reads back its file and
 * the captured console streams. Each AppLog test gets a fresh temporary folder and captures
 * std::cout and std::cerr. TearDown calls shutdown so no test leaves the log open for the next.
 * The tests call shutdown themselves before reading the file, so every record is in it when they
 * look. Covered are the file name, time and zone offset, console routing by severity, channel
 * filter levels, formats, writes after shutdown, a missing folder and a clash with an earlier
 * file.
 */
#include "orvane/log2.h"

#include "support/log_capture.h"
#include "orvane/datetime.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

using namespace orvane;
using namespace framory::test;

namespace {

// Time, offset and thread of a record; the offset is the test's zone's.
std::string recordPattern(const std::string& offset, const std::string& rest)
{
    // The offset's plus sign is escaped because + is a regex quantifier, so "+0530" becomes
    // "\+0530". The thread id must be exactly 16 hex digits.
    return R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6} )" + std::regex_replace(offset, std::regex(R"(\+)"), R"(\+)") +
        R"( \(0x[0-9a-f]{16}\) )" + rest;
}

class AppLog : public testing::Test {
protected:
    void TearDown() override { Log2::shutdown(); }

    std::vector<std::string> fileLines() const { return lines(readFile(Log2::logFile("app"))); }

    TempDir dir;
    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
};

// Pairs a zone name with the offset text expected in the file name and in each record.
struct ZoneCase {
    const char* zone;
    const char* offset;   // in December
};

// Lets gtest name each parameterised run by its zone.
void PrintTo(const ZoneCase& c, std::ostream* os)
{
    *os << c.zone;
}

class AppLogZones : public AppLog, public testing::WithParamInterface<ZoneCase> {};

} // namespace

TEST_P(AppLogZones, FileNameAndRecordsShowLocalTimeAndOffset)
{
    ScopedTimeZone zone(GetParam().zone);
    const std::string offset = GetParam().offset;
    // init may cross a second boundary, so the name must match either the time before or the time
    // after it, in the form app_MM_DD_YYYY__HH_MM_SS followed by the offset.
    const time_t before = std::time(nullptr);
    Log2::init(dir.path().string(), "app", severity::debug);
    const time_t after = std::time(nullptr);

    const std::string path = Log2::logFile("app");
    const std::string expectedEarly = dir.file("app" + formatDateTime(before, "_%m_%d_%Y__%H_%M_%S") + offset + ".log");
    const std::string expectedLate = dir.file("app" + formatDateTime(after, "_%m_%d_%Y__%H_%M_%S") + offset + ".log");
    EXPECT_TRUE(path == expectedEarly || path == expectedLate) << path;
    // A name never passed to init has an empty log file path.
    EXPECT_EQ(Log2::logFile("never-initialised"), "");

    Log2::write_impl(severity::info, "hello");
    {
        // The offset is fixed for the run, whatever the zone does later.
        ScopedTimeZone moved("Pacific/Chatham");
        Log2::write_impl(severity::info, "moved");
    }
    Log2::shutdown();

    const auto records = fileLines();
    ASSERT_EQ(records.size(), 2u);
    // "moved" was written under Chatham's zone but still shows the offset fixed at init.
    EXPECT_TRUE(std::regex_match(records[1], std::regex(recordPattern(offset, R"(\[info\] moved)")))) << records[1];
    EXPECT_TRUE(std::regex_match(records[0], std::regex(recordPattern(offset, R"(\[info\] hello)")))) << records[0];
    // The record's wall clock is the zone's local time.
    EXPECT_EQ(records[0].substr(0, 13), formatDateTime(after, "%Y-%m-%d %H")) << records[0];

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The log file is created readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Zones, AppLogZones,
                         testing::Values(ZoneCase{"America/New_York", "-0500"}, ZoneCase{"Asia/Kolkata", "+0530"},
                                         ZoneCase{"UTC", "+0000"}));

TEST_F(AppLog, SeveritiesGoToFileAndToTheirConsoleStream)
{
    // With debug as the level, trace is dropped. Debug goes to cout and warning to cerr, each
    // identical to its file line.
    Log2::init(dir.path().string(), "app", severity::debug);
    Log2::write_impl(severity::debug, "detail");
    Log2::write_impl(severity::warning, std::string("careful"));
    Log2::write_impl(severity::trace, "nowhere");
    Log2::shutdown();

    const auto file = fileLines();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_NE(file[0].find("[debug] detail"), std::string::npos);
    EXPECT_NE(file[1].find("[warning] careful"), std::string::npos);

    const auto toOut = lines(out.text());
    const auto toErr = lines(err.text());
    ASSERT_EQ(toOut.size(), 1u);
    ASSERT_EQ(toErr.size(), 1u);
    EXPECT_EQ(toOut[0], file[0]);
    EXPECT_EQ(toErr[0], file[1]);
}

TEST_F(AppLog, ChannelLevelsFilterRecords)
{
    // A level set before init still applies: info on SoftwareUpdate is dropped and error is kept.
    // FeedbackChannel has no level yet, so its info record passes under init's debug.
    Log2::setChannelFilterLevel("SoftwareUpdate", severity::warning);
    Log2::init(dir.path().string(), "app", severity::debug);
    Log2::write_impl(severity::info, "SoftwareUpdate", "dropped");
    Log2::write_impl(severity::error, "SoftwareUpdate", "kept error");
    Log2::write_impl(severity::info, "FeedbackChannel", "kept info");
    // A level registered after init judges the channel's very next record.
    Log2::setChannelFilterLevel("FeedbackChannel", severity::error);
    Log2::write_impl(severity::warning, "FeedbackChannel", "dropped too");
    // Lowering the channel to trace lets a trace record through even though init's level is debug.
    Log2::setChannelFilterLevel("SoftwareUpdate", severity::trace);
    boost::format traced("%1% %2%");
    traced % "now" % "traced";
    Log2::write_impl(severity::trace, "SoftwareUpdate", traced);
    Log2::shutdown();

    const auto file = fileLines();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_NE(file[0].find("[error] [SoftwareUpdate] kept error"), std::string::npos) << file[0];
    EXPECT_NE(file[1].find("[info] [FeedbackChannel] kept info"), std::string::npos) << file[1];
    EXPECT_NE(file[2].find("[trace] [SoftwareUpdate] now traced"), std::string::npos) << file[2];
}

TEST_F(AppLog, MessagesAndFormats)
{
    Log2::init(dir.path().string(), "app", severity::debug);
    // The break is written as is, so "b" appears as a line of its own without a header.
    Log2::write_impl(severity::info, "a\r\nb");
    // A write without a severity is logged at info.
    Log2::write(boost::format("%1%+%2%") % 1 % 2);
    // Too few arguments: the missing ones show as placeholders, nothing is thrown.
    EXPECT_NO_THROW(Log2::write(severity::error, boost::format("x=%1% y=%2%") % 7));
    // A format given no arguments keeps its placeholders as text.
    EXPECT_NO_THROW(Log2::write(severity::info, "Fmt", boost::format("%1%%2%")));
    // A trailing newline adds no blank line, which keeps the count at six.
    Log2::write_impl(severity::info, "ends with a break\n");
    Log2::shutdown();

    const auto file = fileLines();
    ASSERT_EQ(file.size(), 6u);
    EXPECT_TRUE(std::regex_match(file[0], std::regex(".*\\) \\[info\\] a"))) << file[0];
    EXPECT_EQ(file[1], "b");
    EXPECT_NE(file[2].find("[info] 1+2"), std::string::npos);
    EXPECT_NE(file[3].find("[error] x=7 y=%2%"), std::string::npos);
    EXPECT_NE(file[4].find("[info] [Fmt] %1%%2%"), std::string::npos);
    EXPECT_NE(file[5].find("[info] ends with a break"), std::string::npos);
}

TEST_F(AppLog, NothingIsWrittenAfterShutdown)
{
    Log2::init(dir.path().string(), "app", severity::debug);
    Log2::write_impl(severity::info, "last");
    Log2::shutdown();
    // After shutdown the write is dropped silently: no file line and, even for an error, nothing
    // on cerr.
    Log2::write_impl(severity::error, "late");

    const auto file = fileLines();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_NE(file[0].find("last"), std::string::npos);
    EXPECT_EQ(err.text(), "");
}

TEST_F(AppLog, MissingFolderStillWritesToTheConsole)
{
    const std::string missing = dir.file("missing");
    // init does not create the missing folder, yet logFile still names a path inside it and the
    // console keeps receiving records.
    Log2::init(missing, "app", severity::debug);
    Log2::write_impl(severity::info, "to out");
    Log2::write_impl(severity::error, "to err");
    Log2::shutdown();

    EXPECT_FALSE(boost::filesystem::exists(missing));
    EXPECT_EQ(Log2::logFile("app").rfind(missing, 0), 0u);
    EXPECT_NE(out.text().find("to out"), std::string::npos);
    EXPECT_NE(err.text().find("to err"), std::string::npos);
}

TEST_F(AppLog, SecondStartInTheSameSecondKeepsTheEarlierFile)
{
    // Whatever second init lands in, its file already holds an earlier run.
    const time_t now = std::time(nullptr);
    // Files exist for now, now+1 and now+2, named with %z as Log2 names them. The check that the
    // earlier line comes first shows init appends to the existing file instead of replacing it.
    for (time_t t = now; t <= now + 2; ++t) {
        std::ofstream earlier(dir.file("app" + formatDateTime(t, "_%m_%d_%Y__%H_%M_%S") +
                                       formatDateTime(t, "%z") + ".log"));
        earlier << "earlier run\n";
    }
    Log2::init(dir.path().string(), "app", severity::debug);
    Log2::write_impl(severity::info, "this run");
    Log2::shutdown();

    const auto file = fileLines();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0], "earlier run");
    EXPECT_NE(file[1].find("this run"), std::string::npos);
}
