#pragma once
#include <string>
#include <vector>

namespace framory::test {

struct ProcessResult {
    int exitCode = -1;      // -1 when the program could not be started or was killed
    std::string output;     // standard output
    std::string errors;     // standard error
};

// Runs a peer tool (ffprobe, sqlite3, exiftool, …) from argv, no shell, and
// collects what it prints. `input` is written to its standard input. A
// program that is not installed fails the calling test: the package list
// installs every peer, so a missing one is an install fault.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

} // namespace framory::test
