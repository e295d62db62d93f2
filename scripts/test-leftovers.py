#!/usr/bin/python3
"""Lists what a test run left behind and fails when it finds something: its
processes (daemons, tracers, programs a test started and lost) and, when the
run has a System V IPC namespace of its own, its shared-memory blocks.

    test-leftovers.py [--ipc-namespace-of-the-run] MARKER

A process of the run is one whose environment holds FRAMORY_TEST_RUN=MARKER
(test.sh sets it, so every program it starts inherits it); this script and
the processes that started it are not counted. Leftover processes are listed,
then ended (SIGTERM, then SIGKILL), so that the machine is clean again.
Shared-memory blocks are listed only with --ipc-namespace-of-the-run: there
every block is the run's own (test.sh runs ctest under "unshare --ipc"); the
namespace removes them when the run ends. Without it, blocks of other users'
or other runs' programs cannot be told apart and are not checked.
"""
import os
import signal
import sys
import time


def ancestors():
    """This process and every process above it."""
    pids, pid = set(), os.getpid()
    while pid > 1:
        pids.add(pid)
        try:
            with open("/proc/%d/stat" % pid, encoding="utf-8", errors="replace") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return pids


def processes_of_the_run(marker):
    """(pid, command line) of every live process whose environment carries the marker."""
    needle = ("FRAMORY_TEST_RUN=" + marker).encode()
    mine = ancestors()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in mine:
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if needle not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % name, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue   # gone meanwhile, or not ours to read
        if command:    # a zombie has none; its parent reaps it
            found.append((int(name), command))
    return found


def end(pids):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(os.path.exists("/proc/%d" % p) for p in pids):
            time.sleep(0.1)


def shared_memory_blocks():
    """Lines of /proc/sysvipc/shm (this IPC namespace's blocks), header first."""
    with open("/proc/sysvipc/shm", encoding="utf-8") as f:
        lines = f.read().splitlines()
    return lines[0], lines[1:]


def main():
    arguments = sys.argv[1:]
    own_namespace = "--ipc-namespace-of-the-run" in arguments
    arguments = [a for a in arguments if a != "--ipc-namespace-of-the-run"]
    if len(arguments) != 1 or not arguments[0]:
        sys.exit(__doc__)
    marker = arguments[0]
    failed = False

    processes = processes_of_the_run(marker)
    if processes:
        failed = True
        print("leftover processes of this test run (ended now):")
        for pid, command in processes:
            print("  %d %s" % (pid, command[:300]))
        end([pid for pid, _ in processes])

    if own_namespace:
        header, blocks = shared_memory_blocks()
        if blocks:
            failed = True
            print("leftover System V shared-memory blocks of this test run (cpid: the program that made it):")
            print("  " + " ".join(header.split()[:8]))
            for block in blocks:
                print("  " + " ".join(block.split()[:8]))
    else:
        print("System V shared-memory blocks not checked: the run had no IPC namespace of its own")

    if not failed:
        print("no leftover processes%s" % (" or shared-memory blocks" if own_namespace else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
