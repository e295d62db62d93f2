/*
 * Runs the Python range script on a loopback port through LoopbackDaemon. The script gets the
 * resource, a plan file written into a temporary folder, and a capture folder. It records each
 * request it receives as 1.req, 2.req and so on, and the accessors read those files back.
 */
#include "support/range_server.h"

#include "support/file_contents.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <sstream>

namespace framory::test {

RangeServer::RangeServer(const std::string& resource, const std::string& planJson)
{
    const std::string plan = dir_.file("plan.json");
    writeFile(plan, planJson);
    boost::filesystem::create_directory(dir_.path() / "capture");
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/range_server.py";
    // The daemon calls this builder with the port it picked and starts the command it returns.
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        return std::vector<std::string>{"python3", script, std::to_string(port), resource, plan, dir_.file("capture")};
    });
}

std::string RangeServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

int RangeServer::requests() const
{
    int count = 0;
    // Counting stops at the first missing number: if 1.req and 2.req exist, the result is 2.
    while (boost::filesystem::exists(dir_.path() / "capture" / (std::to_string(count + 1) + ".req")))
        ++count;
    return count;
}

std::string RangeServer::request(int n) const
{
    return readFile((dir_.path() / "capture" / (std::to_string(n) + ".req")).string());
}

std::string RangeServer::rangeHeader(int n) const
{
    std::istringstream lines(request(n));
    for (std::string line; std::getline(lines, line);) {
        // Request lines end in CRLF, so the trailing CR is stripped before matching.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (boost::algorithm::istarts_with(line, "range:")) {
            // The match ignores case, and the spaces after the six-character "range:" are skipped:
            // "Range: bytes=1000-" gives "bytes=1000-". Only the first Range line counts.
            const auto value = line.find_first_not_of(' ', 6);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

} // namespace framory::test
