#pragma once
#include <string>

namespace framory::test {

// Every byte of the file; "" when it cannot be opened.
std::string readFile(const std::string& path);

// Creates or truncates the file and writes `bytes` to it.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace framory::test
