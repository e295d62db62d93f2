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
// collects what it prints. `input` is written to its standard input.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

// True when `program` is found on PATH.
bool haveProgram(const std::string& program);

} // namespace framory::test
