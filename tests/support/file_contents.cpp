/*
 * Binary whole-file reads and writes for tests, and a poll that rereads a file every 10 ms until
 * it has enough lines.
 */
#include "support/file_contents.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace framory::test {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readFileOnceItHasLines(const std::string& path, std::size_t lines)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::string text = readFile(path);
        // Only '\n' is counted, so "a\nb" counts as 1 line; once 20 s pass, the partial text is
        // returned without error.
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines ||
            std::chrono::steady_clock::now() > deadline)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace framory::test
