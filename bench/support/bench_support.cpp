/*
 * Shared measuring helpers for the benchmarks: wall-clock timing on the steady clock, best-of
 * rounds that alternate which side runs first, equality checks, running peer command lines, and
 * measuring work in a forked child pinned to one processor. Every failure prints to standard error
 * and exits with status 1, so a benchmark stops instead of reporting a ratio from a broken run.
 * costInChild is the only helper that measures memory: its work runs in the child, and the peak
 * comes from the child's own status lines.
 */
#include "support/bench_support.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace framory::bench {

void makeRandomFile(const std::string& path, std::uint64_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // Writes whole 1 MiB blocks (2^17 words of 8 bytes) of xorshift output until at least size
    // bytes are out, so the file is size rounded up to a whole MiB: 1.5 MiB gives 2 MiB, 0 gives
    // an empty file. The fixed seed makes every file of a given size identical.
    for (std::uint64_t written = 0; written < size; written += block.size() * 8) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        std::fwrite(block.data(), 8, block.size(), file);
    }
    std::fclose(file);
}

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

Timings bestOfAlternating(const std::function<void()>& ours, const std::function<void()>& peer, int rounds)
{
    // Starting at 1e300 lets the first measured round always win; with zero rounds both stay at
    // 1e300.
    Timings best{1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in every other round.
        if (round % 2 == 0) {
            best.ours = std::min(best.ours, timeSeconds(ours));
            best.peer = std::min(best.peer, timeSeconds(peer));
        } else {
            best.peer = std::min(best.peer, timeSeconds(peer));
            best.ours = std::min(best.ours, timeSeconds(ours));
        }
    }
    return best;
}

void requireSame(const std::string& what, const std::string& ours, const std::string& peer)
{
    if (ours == peer)
        return;
    std::fprintf(stderr, "%s differs: ours %s, peer %s\n", what.c_str(), ours.c_str(), peer.c_str());
    std::exit(1);
}

std::string peerOutput(const std::string& commandLine)
{
    std::FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) {
        std::fprintf(stderr, "peer failed to start: %s\n", commandLine.c_str());
        std::exit(1);
    }
    std::string output;
    char buffer[4096];
    // Reads the peer's whole standard output to end of file before pclose waits for it, so the
    // checked exit status belongs to a finished command.
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    if (pclose(pipe) != 0) {
        std::fprintf(stderr, "peer failed: %s\n", commandLine.c_str());
        std::exit(1);
    }
    return output;
}

namespace {

// A "Vm..." line of /proc/self/status, in KiB.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    // Matches the field name and colon at the start of a line; atol skips the spaces after it and
    // stops at " kB", so "VmHWM:   5120 kB" gives 5120. A missing field gives -1.
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

} // namespace

ChildCost costInChild(const std::function<void()>& work, int processor)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        std::exit(1);
    // Only the child runs work, so its writes to captured variables and any memory it keeps never
    // reach the caller; only the ChildCost struct comes back, raw through the pipe, which works
    // because both ends are the same program.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        // The peak starts again from what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS");
        ChildCost cost;
        cost.seconds = timeSeconds(work);
        // Peak minus the resident size before the work, in MiB: 40960 KiB before and a 143360 KiB
        // peak give 100 MiB.
        cost.peakMiB = double(statusKiB("VmHWM") - before) / 1024.0;
        // _exit ends the child without running exit handlers or flushing stdio buffers copied from
        // the parent; a missing VmRSS line makes the status 1.
        const bool sent = ::write(pipeEnds[1], &cost, sizeof cost) == ssize_t(sizeof cost);
        ::_exit(sent && before >= 0 ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    ChildCost cost;
    const bool read = ::read(pipeEnds[0], &cost, sizeof cost) == ssize_t(sizeof cost);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A short read, an abnormal end or a nonzero exit of the child ends the benchmark.
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "measured child failed (%d)\n", status);
        std::exit(1);
    }
    return cost;
}

void report(const std::string& name, double ours, double peer)
{
    // The ratio is ours over peer, so 1.2 s against 1.0 s prints 1.200.
    std::printf("%s: ratio %.3f (ours %.3f s, peer %.3f s)\n", name.c_str(), ours / peer, ours, peer);
}

std::vector<int> allowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("bench: sched_getaffinity");
        std::exit(1);
    }
    std::vector<int> processors;
    // Lists the processors in this process's affinity mask in ascending order, each usable as
    // costInChild's processor.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    return processors;
}

} // namespace framory::bench
