#pragma once
#include <cstddef>
#include <string>

namespace framory::test {

// Every byte of the file; "" when it cannot be opened.
std::string readFile(const std::string& path);

// The file once it holds `lines` lines, or after 20 s what it holds then. A
// server that logs a request just after answering it (nginx) can be read by a
// client holding the answer before the line is there.
std::string readFileOnceItHasLines(const std::string& path, std::size_t lines);

// Creates or truncates the file and writes `bytes` to it.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace framory::test
