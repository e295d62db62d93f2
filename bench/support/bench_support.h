#pragma once
#include <functional>
#include <string>

namespace framory::bench {

// Wall-clock seconds one call of `work` takes.
double timeSeconds(const std::function<void()>& work);

// Runs a peer command line through /bin/sh (benchmark input is our own) and
// returns its wall-clock seconds; aborts the benchmark when it fails.
double timePeer(const std::string& commandLine);

// Prints the closing line "<name>: ratio <ours/peer> (ours <s> s, peer <s> s)".
void report(const std::string& name, double ours, double peer);

} // namespace framory::bench
