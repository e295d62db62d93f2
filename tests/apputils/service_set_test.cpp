// The whole service set started and quit with the links configuration as it
// ships: strace sees no IPv4 or IPv6 connect.
#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string traceOf(const framory::test::TempDir& dir, std::vector<std::string> arguments)
{
    const std::string home = dir.path().string();
    const std::string trace = dir.file("connect.trace");
    std::vector<std::string> argv = {"env",
                                     "HOME=" + home,
                                     "XDG_CONFIG_HOME=" + home + "/config",
                                     "XDG_DATA_HOME=" + home + "/data",
                                     "QT_QPA_PLATFORM=offscreen",
                                     std::string("FRAMORY_LINKS_FILE=") + FRAMORY_SHIPPED_LINKS,
                                     // The leak checker cannot run under ptrace.
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     "strace", "-f", "-e", "trace=connect", "-o", trace, FRAMORY_SERVICE_SET};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const framory::test::ProcessResult result = framory::test::runProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return framory::test::readFile(trace);
}

class ServiceSet : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ServiceSet, ContactsNothingWithTheShippedConfiguration)
{
    const framory::test::TempDir dir;
    const std::string trace = traceOf(dir, GetParam());
    // strace followed the program to its end.
    EXPECT_NE(trace.find("+++ exited with 0 +++"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("AF_INET"), std::string::npos) << trace;   // AF_INET6 included
}

// A normal run, and an installer run.
INSTANTIATE_TEST_SUITE_P(ShippedLinks, ServiceSet,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--suinstall=/nonexistent/Framory"}));

} // namespace
