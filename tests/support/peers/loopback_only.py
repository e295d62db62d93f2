#!/usr/bin/env python3
"""Runs a test program under strace and fails when it connects anywhere but
loopback (127.0.0.1, ::1) or a local socket (Unix, netlink, AF_UNSPEC).

Usage: loopback_only.py PROGRAM [ARGUMENT...]
The program's own exit status is kept when it made no other connection.
LeakSanitizer cannot run under ptrace, so leak checks are off here.
"""
import os
import re
import subprocess
import sys
import tempfile

LOOPBACK = ('inet_addr("127.', '"::1"', '"::ffff:127.')

with tempfile.TemporaryDirectory() as folder:
    trace = os.path.join(folder, "connect.trace")
    environment = dict(os.environ)
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    status = subprocess.call(["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=connect", "-o", trace]
                             + sys.argv[1:], env=environment)
    with open(trace, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()

outside = [line for line in lines
           if re.search(r"connect\(.*sa_family=AF_INET6?\b", line) and not any(mark in line for mark in LOOPBACK)]
for line in outside:
    print("connection beyond loopback: " + line, file=sys.stderr)
if not any("connect(" in line for line in lines) and status == 0:
    # strace saw nothing at all: the trace did not work, so nothing is proven.
    print("strace recorded no connect call", file=sys.stderr)
    sys.exit(1)
sys.exit(1 if outside else status)
