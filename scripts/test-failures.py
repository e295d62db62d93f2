#!/usr/bin/python3
"""Prints, for each test of ctest's last run that failed, the lines that say
why: googletest's and Qt Test's failures, Python's last traceback lines, sanitizer reports
and time-outs. ctest prints whole outputs, which the chatty ones (transfer
logs) make too long to keep; this short digest comes last.

    test-failures.py BUILD_DIR
"""
import os
import re
import sys

MAX_LINES_PER_TEST = 40
# A line that starts a reason, and how many lines after it belong to it.
REASONS = [
    (re.compile(r": Failure$"), 8),
    (re.compile(r"^\[  FAILED  \] "), 0),
    (re.compile(r"^FAIL!  : "), 3),
    (re.compile(r"^Traceback "), 0),
    (re.compile(r"^\S*(Error|Exception)\b.*: "), 0),
    (re.compile(r"(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer|runtime error:)"), 4),
    (re.compile(r"(Assertion .* failed|Aborted|Segmentation fault|terminate called)"), 2),
    (re.compile(r"^Test time = .*|\*\*\*Timeout"), 0),
]


def failed_tests(log):
    """(name, output lines) of every test in the log that did not pass."""
    blocks = re.split(r"\n-{58}\n\n?(?=\d+/\d+ Testing: )", log)
    for block in blocks:
        head = re.match(r"\d+/\d+ Testing: (.+)", block)
        if not head or "\nTest Passed." in block:
            continue
        output = block.split("Output:\n" + "-" * 58 + "\n", 1)[-1]
        yield head.group(1), output.split("<end of output>", 1)[0].splitlines() + [
            line for line in block.splitlines() if line.startswith("Test time =")]


def reasons(lines):
    picked = []
    taken = set()
    # A googletest case that started and never ended: a hang or a crash.
    open_case = None
    for line in lines:
        if line.startswith("[ RUN      ] "):
            open_case = line
        elif line.startswith(("[       OK ] ", "[  FAILED  ] ", "[  SKIPPED ] ")):
            open_case = None
    if open_case:
        picked.append("ended inside " + open_case)
    for index, line in enumerate(lines):
        for pattern, following in REASONS:
            if pattern.search(line):
                for n in range(index, min(len(lines), index + following + 1)):
                    if n not in taken:
                        taken.add(n)
                        picked.append(lines[n][:300])
                break
    return picked


def main():
    path = os.path.join(sys.argv[1], "Testing", "Temporary", "LastTest.log")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            log = f.read()
    except OSError as error:
        print("no ctest log: %s" % error)
        return
    print("== why the failed tests failed (full outputs above and in %s)" % path)
    for name, lines in failed_tests(log):
        picked = reasons(lines) or lines[-10:]
        print("-- %s" % name)
        for line in picked[:MAX_LINES_PER_TEST]:
            print("   " + line)
        if len(picked) > MAX_LINES_PER_TEST:
            print("   … %d more lines" % (len(picked) - MAX_LINES_PER_TEST))


if __name__ == "__main__":
    main()
