#include "support/bench_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace framory::bench {

double timeSeconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timePeer(const std::string& commandLine)
{
    int status = 0;
    const double seconds = timeSeconds([&] { status = std::system(commandLine.c_str()); });
    if (status != 0) {
        std::fprintf(stderr, "peer failed (%d): %s\n", status, commandLine.c_str());
        std::exit(1);
    }
    return seconds;
}

void report(const std::string& name, double ours, double peer)
{
    std::printf("%s: ratio %.3f (ours %.3f s, peer %.3f s)\n", name.c_str(), ours / peer, ours, peer);
}

} // namespace framory::bench
