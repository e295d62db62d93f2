// Leaves main while a ranged download completes (the exit race test runs it
// many times): the download and its context go with the locals of the run,
// in the order the mode names, while the I/O thread writes the last range,
// and the run's process then leaves main. Each run is a process forked from
// this one before any thread starts: the same exit path, without paying a
// sanitized program's start per run.
//
//   http_exit_race_probe URL TARGET RUNS
//
// Runs alternate download-first and context-first. Exits 0 when every run
// left with 0; a run that aborted or failed is named on standard error.

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_multi.h"

#include <boost/make_shared.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

using namespace orvane::http;

namespace {

constexpr std::uint64_t kRangeSize = 65536;

// Set once the last range is being written.
struct LastRange {
    std::mutex mutex;
    std::condition_variable reached;
    bool seen = false;
};

boost::shared_ptr<HttpDownloaderMulti> start(HttpApplicationContext& context, const std::string& url,
                                             const std::string& target, const std::shared_ptr<LastRange>& last)
{
    return CreateDownloaderMulti(
        context, url, {}, {}, CreateFileStream(target, 0), [](DownloadFileEvent) {},
        [last](std::uint64_t position, std::uint64_t total) {
            if (total == MaxUint64 || position + kRangeSize < total)
                return;
            std::lock_guard<std::mutex> lock(last->mutex);
            last->seen = true;
            last->reached.notify_all();
        },
        0, kRangeSize);
}

void waitForLastRange(const std::shared_ptr<LastRange>& last)
{
    std::unique_lock<std::mutex> lock(last->mutex);
    last->reached.wait_for(lock, std::chrono::seconds(60), [&] { return last->seen; });
}

// One run: the download and the context go in the order `contextFirst`
// names, with the last range still being written.
int race(const std::string& url, const std::string& target, bool contextFirst)
{
    auto last = std::make_shared<LastRange>();
    if (contextFirst) {
        boost::shared_ptr<HttpDownloaderMulti> download;
        HttpApplicationContext context;
        download = start(context, url, target, last);
        waitForLastRange(last);
        return 0;   // the context goes first, then the download
    }
    HttpApplicationContext context;
    const auto download = start(context, url, target, last);
    waitForLastRange(last);
    return 0;   // the download goes first, then the context
}

} // namespace

// Under the sanitizers each run would end with a leak check that stops the
// world and scans the heap: seconds per run on a busy machine. Leaks are the
// unit tests' business; this probe looks for aborts at exit.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string url = argv[1], target = argv[2];
    const int runs = std::atoi(argv[3]);
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return 3;
        if (child == 0)
            return race(url, target, run % 2 == 1);   // the child leaves main here
        int status = 0;
        if (waitpid(child, &status, 0) != child)
            return 3;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        ++failures;
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "run %d: killed by signal %d\n", run, WTERMSIG(status));
        else
            std::fprintf(stderr, "run %d: exit code %d\n", run, WEXITSTATUS(status));
    }
    return failures == 0 ? 0 : 1;
}
