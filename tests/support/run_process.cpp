#include "support/run_process.h"

#include <boost/process.hpp>
#include <gtest/gtest.h>

#include <future>

namespace framory::test {

namespace bp = boost::process;

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input)
{
    ProcessResult result;
    if (argv.empty())
        return result;
    // A path is taken as it stands; a bare name is looked up in PATH.
    auto exe = argv.front().find('/') == std::string::npos ? bp::search_path(argv.front())
                                                           : boost::filesystem::path(argv.front());
    if (exe.empty() || !boost::filesystem::exists(exe)) {
        // The package list installs every peer: a missing one is an install
        // fault, never a reason to pass quietly.
        ADD_FAILURE() << "peer tool '" << argv.front() << "' is not installed (see scripts/debian-packages.txt)";
        result.errors = argv.front() + ": not found";
        return result;
    }
    try {
        boost::asio::io_context io;
        std::future<std::string> out, err;
        bp::child child(exe, std::vector<std::string>(argv.begin() + 1, argv.end()),
                        bp::std_out > out, bp::std_err > err,
                        bp::std_in < boost::asio::buffer(input), io);
        io.run();
        child.wait();
        result.output = out.get();
        result.errors = err.get();
        result.exitCode = child.exit_code();
    } catch (const std::exception& e) {
        result.errors = e.what();
    }
    return result;
}

} // namespace framory::test
