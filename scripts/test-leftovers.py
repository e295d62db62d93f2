#!/usr/bin/python3
"""Lists what a test run left behind and fails when it finds something: its
processes (daemons, tracers, programs a test started and lost) and, when the
run has a System V IPC namespace of its own, its shared-memory blocks.

    test-leftovers.py [--ipc-namespace-of-the-run | --run-start=EPOCH] MARKER

A process of the run is one whose environment holds FRAMORY_TEST_RUN=MARKER
(test.sh sets it, so every program it starts inherits it); this script and
the processes that started it are not counted. Leftover processes are listed,
then ended (SIGTERM, then SIGKILL), so that the machine is clean again.
With --ipc-namespace-of-the-run every shared-memory block is the run's own
(test.sh runs ctest under "unshare --ipc", which needs root); they are
listed and fail the run, and the namespace removes them when the run ends.
Without a namespace, blocks of other runs of the same user cannot be told
apart: those this user made since --run-start whose maker is gone and that
nothing holds are listed as possibly the run's, without failing it.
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


def orphaned_blocks_since(start):
    """Lines of the blocks this user made since `start` (epoch seconds) whose maker is gone and that
    nothing holds."""
    header, blocks = shared_memory_blocks()
    names = header.split()
    found = []
    for block in blocks:
        fields = dict(zip(names, block.split()))
        if (int(fields["cuid"]) == os.getuid() and int(fields["ctime"]) >= start and int(fields["nattch"]) == 0
                and not os.path.exists("/proc/%s" % fields["cpid"])):
            found.append(block)
    return header, found


def main():
    arguments = sys.argv[1:]
    own_namespace = "--ipc-namespace-of-the-run" in arguments
    run_start = next((int(a.split("=", 1)[1]) for a in arguments if a.startswith("--run-start=")), None)
    arguments = [a for a in arguments if a != "--ipc-namespace-of-the-run" and not a.startswith("--run-start=")]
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
    elif run_start is not None:
        header, blocks = orphaned_blocks_since(run_start)
        if blocks:
            print("System V shared-memory blocks that may be this run's (no IPC namespace of its own, so "
                  "another run of this user cannot be told apart; not counted):")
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
