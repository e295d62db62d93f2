// Processes that leave main while a ranged download completes: none may
// abort or report an error on its way out.

#include "support/range_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStreams = 4;
constexpr int kRunsPerStream = 50;

TEST(ExitRace, LeavingMainWhileADownloadCompletesNeverAborts)
{
    framory::test::TempDir dir;
    const std::string resource = dir.file("resource.bin");
    // Three ranges of the probe's 64 KiB: the last one is in flight soon,
    // and a run stays short under the sanitizers.
    std::ofstream(resource, std::ios::binary) << std::string(3 * 65536 - 1000, 'r');
    framory::test::RangeServer server(resource, "[]");

    // Each stream is one probe that forks its runs one after the other.
    std::vector<framory::test::ProcessResult> results(kStreams);
    std::vector<std::thread> streams;
    for (int s = 0; s < kStreams; ++s)
        streams.emplace_back([&, s] {
            // A run takes a fraction of a second; minutes only on a machine
            // shared many times over.
            results[s] = framory::test::runProcess({"timeout", "1200", FRAMORY_EXIT_RACE_PROBE, server.url(),
                                                    dir.file(std::to_string(s) + ".bin"),
                                                    std::to_string(kRunsPerStream)});
        });
    for (auto& stream : streams)
        stream.join();

    for (int s = 0; s < kStreams; ++s) {
        const std::string& log = results[s].output;
        EXPECT_EQ(results[s].exitCode, 0) << "stream " << s << ":\n"
                                          << results[s].errors << "\nlog's end:\n"
                                          << log.substr(log.size() - std::min<std::size_t>(log.size(), 3000));
        EXPECT_EQ(results[s].errors.find("terminate called"), std::string::npos) << results[s].errors;
    }
}

} // namespace
