#pragma once
// Fault injection for the library files: work run in a child process that
// is killed `delay` after it said it starts. Not synchronisation: the
// caller checks every outcome a kill at that instant may leave.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

namespace framory::test {

inline void runKilledInChild(const std::function<void()>& work, std::chrono::microseconds delay)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::write(out[1], "\n", 1) != 1)
            ::_exit(3);
        try {
            work();
        } catch (const std::exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    ASSERT_GE(pid, 0);
    // From the line on, the work may be under way.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
}

} // namespace framory::test
