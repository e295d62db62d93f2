/*
 * Tests logger_t writing through Log2, along with aux::format and aux::class_name. Each
 * ChannelLogger test starts Log2 at debug; records() shuts it down before reading the file, and
 * TearDown shuts it down again. Records show the channel, the class name and, when an owner
 * pointer is given, that pointer's address. Arguments are streamed with nothing between them, and
 * a refused record never streams its arguments.
 */
#include "orvane/logger.h"

#include "support/log_capture.h"
#include "orvane/log2.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace orvane;
using namespace framory::test;

namespace {

// Counts how often a record asked for its text.
struct Counted {
    // Raised each time the value is streamed, which shows whether a record was formatted at all.
    int* streamed;
};
std::ostream& operator<<(std::ostream& os, const Counted& value)
{
    ++*value.streamed;
    return os << "counted";
}

struct Owner {
    int field = 0;
};

class ChannelLogger : public testing::Test {
protected:
    void SetUp() override { Log2::init(dir.path().string(), "app", severity::debug); }
    void TearDown() override { Log2::shutdown(); }

    std::vector<std::string> records()
    {
        // Shutting down first makes sure every record is in the file before it is read.
        Log2::shutdown();
        return lines(readFile(Log2::logFile("app")));
    }

    TempDir dir;
    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
};

std::string address(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

} // namespace

TEST_F(ChannelLogger, RecordsShowChannelClassAndTag)
{
    Owner owner;
    // With an owner, the class part becomes "Analytics_" plus the owner's address as an ostream
    // prints it.
    const logger_t<false> tagged("Feedback", "Analytics", &owner);
    const logger_t<true> classOnly("Feedback", std::string("Analytics"));
    const logger_t<false> channelOnly("Feedback");
    tagged.write(severity::info, "sent ", 3, " events");
    classOnly.write(severity::info, "class only");
    channelOnly.write(severity::warning, "channel only");
    Log2::write_impl(severity::info, "neither");

    const auto file = records();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_NE(file[0].find("[info] [Feedback] [Analytics_" + address(&owner) + "] sent 3 events"), std::string::npos)
        << file[0];
    EXPECT_NE(file[1].find(") [info] [Feedback] [Analytics] class only"), std::string::npos) << file[1];
    EXPECT_NE(file[2].find(") [warning] [Feedback] channel only"), std::string::npos) << file[2];
    EXPECT_NE(file[3].find(") [info] neither"), std::string::npos) << file[3];
}

TEST_F(ChannelLogger, RefusedRecordsFormatNothing)
{
    Log2::setChannelFilterLevel("QuietChannel", severity::debug);
    const logger_t<false> log("QuietChannel", "Quiet");
    int streamed = 0;
    // Trace is below the channel's debug level, so the argument is never streamed and the count
    // stays 0.
    log.write(severity::trace, "value ", Counted{&streamed});
    EXPECT_EQ(streamed, 0);
    log.write(severity::debug, "value ", Counted{&streamed});
    EXPECT_EQ(streamed, 1);

    const auto file = records();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_NE(file[0].find("[Quiet] value counted"), std::string::npos);
}

TEST_F(ChannelLogger, ArgumentsAreJoinedWithNothingBetween)
{
    const logger_t<true> log("http", "HttpStream");
    log.write(severity::info, "received bytes: ", 42UL);
    log.write(severity::info, "a", "b", "c", std::string("-mid-"), "d");

    const auto file = records();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_NE(file[0].find("] received bytes: 42"), std::string::npos);
    EXPECT_NE(file[1].find("] abc-mid-d"), std::string::npos);
}

TEST_F(ChannelLogger, MovedLoggerKeepsWriting)
{
    logger_t<false> first("Moves", "Mover");
    logger_t<false> second(std::move(first));
    // Only the new owner writes: the moved-from logger produces no record.
    first.write(severity::info, "from the moved-from object");
    second.write(severity::info, "from the new owner");

    const auto file = records();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_NE(file[0].find("[Moves] [Mover] from the new owner"), std::string::npos);
}

TEST(AuxFormat, NeverThrowsAndFallsBackToTheText)
{
    // A wrong argument count or a broken format returns the format text unchanged instead of
    // throwing; wide strings work the same way.
    EXPECT_EQ(aux::format("%1% of %2%", 1), "%1% of %2%");
    EXPECT_EQ(aux::format("%1% of %2%", 1, 2, 3), "%1% of %2%");
    EXPECT_EQ(aux::format("%1% of %2%", 1, 2), "1 of 2");
    EXPECT_EQ(aux::format(std::string("%2%-%1%"), "a", std::string("b")), "b-a");
    EXPECT_EQ(aux::format("broken %", 1), "broken %");
    EXPECT_EQ(aux::format(L"%1%!", 5), L"5!");
}

TEST(AuxClassName, ShortNames)
{
    struct Case {
        const char* qualified;
        const char* expected;
    };
    // The last component of a qualified name is kept and template arguments collapse to "<...>";
    // names without a qualifier outside the brackets give an empty string.
    const Case cases[] = {
        {"SoftwareUpdate::Manager", "Manager"},
        {"Gui::Translator", "Translator"},
        {"Analytics", ""},
        {"Base::Detail::Queue<std::pair<ns::A, ns::B>>", "Queue<...>"},
        {"Holder<ns::Item>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aux::class_name(c.qualified), c.expected) << c.qualified;
}
