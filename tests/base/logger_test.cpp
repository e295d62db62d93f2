/*
 * Tests Base::Logger. Records written through it reach the orvane log file tagged with the channel
 * type's name and a short form of the class argument. The log is started in a temporary folder,
 * written to through two loggers and shut down, and then its file is read back line by line.
 */
#include "Base/Logger.h"

#include "orvane/log2.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct UpdateChannel {
    // Every record of this channel carries this name as its tag.
    static constexpr char name[] = "SoftwareUpdate";
};

namespace Updates {
class Manager {};
template <typename T>
class Queue {};
} // namespace Updates

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool contains(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}

} // namespace

TEST(QtBaseLogger, RecordsCarryChannelAndShortClassName)
{
    framory::test::TempDir dir;
    // Records below warning also go to standard output; keep the test output clean.
    std::ostringstream sink;
    std::streambuf* const out = std::cout.rdbuf(sink.rdbuf());
    orvane::Log2::init(dir.path().string(), "app", orvane::severity::debug);

    // Namespaces are dropped from the class name, and template arguments are shown as "<...>", as
    // the Queue record shows.
    const Base::Logger<UpdateChannel, Updates::Manager> manager;
    const Base::Logger<UpdateChannel, Updates::Queue<Updates::Manager>> queue;
    // The arguments are joined with no separator, and the char ' ' and the int 42 are written as
    // text, giving "größe 42".
    manager.write(orvane::severity::warning, QStringLiteral("appcast failed: "), QStringLiteral("größe"), ' ', 42);
    queue.write(orvane::severity::info, QString());
    // Trace is below the debug level passed to init, so the file ends up with only two records.
    manager.write(orvane::severity::trace, QStringLiteral("refused below the log's level"));

    orvane::Log2::shutdown();
    std::cout.rdbuf(out);
    const auto records = lines(framory::test::readFile(orvane::Log2::logFile("app")));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(contains(records[0], ") [warning] [SoftwareUpdate] [Manager] appcast failed: größe 42")) << records[0];
    EXPECT_TRUE(contains(records[1], ") [info] [SoftwareUpdate] [Queue<...>] ")) << records[1];
    EXPECT_EQ(Base::loggerClassName<Updates::Manager>(), "Manager");
}
