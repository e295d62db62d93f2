/*
 * Runs a test daemon as a forked child on a loopback port and waits until it accepts TCP
 * connections. The constructor retries start on fresh ports, start forks, execs and polls, and
 * stop sends SIGTERM and reaps; pid_ is -1 whenever no child is left.
 */
#include "support/loopback_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace framory::test {

namespace {

constexpr auto startDeadline = std::chrono::seconds(30);
constexpr int attempts = 5;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    // Port 0 makes the kernel pick a free port, read back by getsockname; closing at once lets
    // another process take it before the daemon binds.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("bind 127.0.0.1:0");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

LoopbackDaemon::LoopbackDaemon(const CommandLine& commandLine)
{
    // Each of the 5 attempts uses a new port; start returns false when the child exits or never
    // answers, and the fifth failure throws.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int port = freeLoopbackPort();
        if (start(commandLine(port), port)) {
            port_ = port;
            return;
        }
    }
    throw std::runtime_error("the daemon did not start");
}

LoopbackDaemon::~LoopbackDaemon()
{
    stop();
}

bool LoopbackDaemon::start(const std::vector<std::string>& argv, int port)
{
    // Everything the child needs is made before the fork: after it, the
    // child only calls what is safe in a copy of a threaded process.
    std::vector<const char*> args;
    for (const auto& arg : argv)
        args.push_back(arg.c_str());
    args.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor out of the exec'd program, while the dup2 copies stay open
    // as its stdin and stdout; stderr stays the test's.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        // A test that dies (a sanitizer abort) takes its daemon with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::execvp(args[0], const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(devNull);
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + startDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers(port))
            return true;
        // A child that exited (exec failure ends with 127, or the port was taken) is reaped here
        // and pid_ cleared, so stop never signals a stale pid.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

void LoopbackDaemon::stop()
{
    // This guard makes a second call, such as the destructor's after an explicit stop, do nothing.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace framory::test
