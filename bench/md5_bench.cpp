// MD5 output stream against md5sum over the same 200 MB file. Both read the
// file from the page cache; the best of three runs of each counts.

#include "orvane/output_stream.h"
#include "support/bench_support.h"

#include <boost/algorithm/hex.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

const std::size_t fileSize = 200u << 20;

// Reads the file in 1 MiB pieces through a hashing stream without a target.
std::string hashFile(const std::string& path)
{
    auto stream = orvane::HashOutputStream::createMd5HashStream({});
    std::vector<char> buffer(1 << 20);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file))
        stream->write(count, buffer.data());
    std::fclose(file);
    const auto digest = stream->hash();
    std::string hex;
    boost::algorithm::hex_lower(digest.begin(), digest.end(), std::back_inserter(hex));
    return hex;
}

} // namespace

int main()
{
    const auto folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("md5-bench-%%%%%%");
    boost::filesystem::create_directories(folder);
    const std::string path = (folder / "input.bin").string();
    framory::bench::makeRandomFile(path, fileSize);

    std::string ours;
    double oursBest = 1e9, peerBest = 1e9;
    for (int run = 0; run < 3; ++run) {
        oursBest = std::min(oursBest, framory::bench::timeSeconds([&] { ours = hashFile(path); }));
        peerBest = std::min(peerBest, framory::bench::timePeer("md5sum -b '" + path + "' > '" + path + ".md5'"));
    }
    std::FILE* peerOut = std::fopen((path + ".md5").c_str(), "r");
    char peer[33] = {};
    const bool read = std::fread(peer, 1, 32, peerOut) == 32;
    std::fclose(peerOut);
    boost::filesystem::remove_all(folder);
    if (!read || ours != peer) {
        std::fprintf(stderr, "digests differ: ours %s, md5sum %s\n", ours.c_str(), peer);
        return 1;
    }
    framory::bench::report("md5", oursBest, peerBest);
    return 0;
}
