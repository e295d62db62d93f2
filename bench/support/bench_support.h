#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace framory::bench {

// Writes `size` bytes (a multiple of 1 MiB) of the same pseudo-random
// sequence to `path`: input no compressor or cache can shortcut.
void makeRandomFile(const std::string& path, std::uint64_t size);

// Wall-clock seconds one call of `work` takes.
double timeSeconds(const std::function<void()>& work);

// Runs a peer command line through /bin/sh (benchmark input is our own) and
// returns its wall-clock seconds; aborts the benchmark when it fails.
double timePeer(const std::string& commandLine);

struct Timings {
    double ours = 0;
    double peer = 0;
};

// Runs the two sides alternately, `rounds` times each, and keeps each side's
// fastest run: a busy machine then slows both alike, and one slow run counts
// for neither.
Timings bestOfAlternating(const std::function<void()>& ours, const std::function<void()>& peer, int rounds = 3);

// Aborts the benchmark when the two sides did not produce the same result:
// a faster side that did less proves nothing.
void requireSame(const std::string& what, const std::string& ours, const std::string& peer);

// What a peer command line prints on its standard output; aborts the
// benchmark when it fails.
std::string peerOutput(const std::string& commandLine);

// The processors this process may run on (taskset's list), in order; every
// run of a benchmark that pins itself stays inside them. Exits on failure.
std::vector<int> allowedProcessors();

// What one run of `work` costs in a child process of its own, pinned to
// `processor`: wall seconds, and the peak of resident memory above what the
// child held when the work began (input made beforehand is not counted).
// Exits when the child fails.
struct ChildCost {
    double seconds = 0;
    double peakMiB = 0;
};
ChildCost costInChild(const std::function<void()>& work, int processor);

// Prints the closing line "<name>: ratio <ours/peer> (ours <s> s, peer <s> s)".
void report(const std::string& name, double ours, double peer);

} // namespace framory::bench
