// Leaves main while a ranged download completes (the exit race test runs it
// many times): the download and its context go with main's locals, in the
// order the last argument names, while the I/O thread writes the last range.
//
//   http_exit_race_probe URL TARGET download-first|context-first

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_multi.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string url = argv[1], target = argv[2];
    auto last = std::make_shared<LastRange>();
    if (std::string(argv[3]) == "context-first") {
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
