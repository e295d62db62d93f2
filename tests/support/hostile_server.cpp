/*
 * Starts the hostile peer script through LoopbackDaemon with its port, the "localhost" certificate
 * and key and a temporary folder, then reads the request heads the script leaves there as 1.req,
 * 2.req and so on.
 */
#include "support/hostile_server.h"

#include "support/file_contents.h"

#include <boost/filesystem/operations.hpp>

namespace framory::test {

HostileServer::HostileServer(const TestCertificates& certificates)
{
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/hostile_server.py";
    // dir_ is declared before daemon_, so the folder exists when this command line is built, and
    // the daemon is stopped before the folder goes.
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        return std::vector<std::string>{"python3", script, std::to_string(port), certificates.cert("localhost"),
                                        certificates.key("localhost"), dir_.path().string()};
    });
}

std::string HostileServer::url(const std::string& path, bool tls) const
{
    return (tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port()) + path;
}

std::string HostileServer::request(int n) const
{
    return readFile(dir_.file(std::to_string(n) + ".req"));
}

int HostileServer::requests() const
{
    int count = 0;
    // Counting stops at the first missing number: with 1.req and 2.req but no 3.req it returns 2.
    while (boost::filesystem::exists(dir_.path() / (std::to_string(count + 1) + ".req")))
        ++count;
    return count;
}

std::string HostileServer::plainBody()
{
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "line " + std::to_string(i) + " of the hostile body\n";
    return body;
}

} // namespace framory::test
