// Processes that leave main while a ranged download completes: none may
// abort or report an error on its way out.

#include "support/range_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Four threads run the probe 50 times each, 200 processes in all, alternating the two destruction
// orders from run to run.
constexpr int kStreams = 4;
constexpr int kRunsPerStream = 50;

TEST(ExitRace, LeavingMainWhileADownloadCompletesNeverAborts)
{
    framory::test::TempDir dir;
    const std::string resource = dir.file("resource.bin");
    // 1 MiB of data, i.e. 16 ranges of the probe's 64 KiB each.
    std::ofstream(resource, std::ios::binary) << std::string(1 << 20, 'r');
    framory::test::RangeServer server(resource, "[]");

    std::vector<std::vector<framory::test::ProcessResult>> results(kStreams);
    std::vector<std::thread> streams;
    for (int s = 0; s < kStreams; ++s)
        streams.emplace_back([&, s] {
            for (int run = 0; run < kRunsPerStream; ++run)
                results[s].push_back(framory::test::runProcess(
                    {"timeout", "120", FRAMORY_EXIT_RACE_PROBE, server.url(), dir.file(std::to_string(s) + ".bin"),
                     run % 2 ? "context-first" : "download-first"}));
        });
    for (auto& stream : streams)
        stream.join();

    for (int s = 0; s < kStreams; ++s)
        for (int run = 0; run < kRunsPerStream; ++run) {
            const auto& result = results[s][run];
            EXPECT_EQ(result.exitCode, 0) << "stream " << s << ", run " << run << ":\n" << result.errors;
            // An abort can leave this text on stderr, so it is checked besides the exit code.
            EXPECT_EQ(result.errors.find("terminate called"), std::string::npos) << result.errors;
        }
}

} // namespace
