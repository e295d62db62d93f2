#!/usr/bin/python3
"""The real program with its shipped links.ini (no appcast address) runs 15 s
offscreen, past its first update check 10 s after the start, under
`strace -f -e trace=connect`: not one AF_INET or AF_INET6 connect. Offscreen
has no OpenGL, so Qt Quick draws with its software renderer.

    quiet_start.py --app-dir build/test/Framory --workdir <folder>
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2elib import E2EError, processes_of, remove_instance_blocks, wait_for  # noqa: E402

RUN_SECONDS = 15
CHECK_LINE = "no appcast configured, no update check"


def log_text(home):
    text = []
    for path in glob.glob(os.path.join(home, "**", "*.log"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            text.append(f.read())
    return "\n".join(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    if shutil.which("strace") is None:
        raise E2EError("missing: strace")
    program = os.path.realpath(os.path.join(args.app_dir, "bin", "framory"))
    workdir = os.path.abspath(args.workdir)
    if os.path.isdir(workdir):
        shutil.rmtree(workdir)
    home = os.path.join(workdir, "home")
    runtime = os.path.join(home, "run")
    os.makedirs(os.path.join(home, "tmp"))
    os.makedirs(runtime, 0o700)
    env = {name: value for name, value in os.environ.items() if name != "FRAMORY_LINKS_FILE"}
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                # A single-instance channel of its own: another test's or the user's Framory never
                # takes this start's arguments.
                "XDG_RUNTIME_DIR": runtime, "TMPDIR": os.path.join(home, "tmp"),
                "QT_QPA_PLATFORM": "offscreen", "QT_QUICK_BACKEND": "software", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                # Leaks are the unit tests' business; a report would change the exit code.
                "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))})
    env.pop("DISPLAY", None)
    trace = os.path.join(workdir, "connect.trace")
    tracer = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=connect", "-o", trace, program], env=env,
                              cwd=home, stdin=subprocess.DEVNULL, stdout=open(os.path.join(workdir, "app.stdout"), "wb"),
                              stderr=open(os.path.join(workdir, "app.stderr"), "wb"), start_new_session=True)
    started = time.monotonic()
    pid = None
    try:
        pid = wait_for(lambda: processes_of(program, parent=tracer.pid), "the program under strace", 60)[0]
        wait_for(lambda: CHECK_LINE in log_text(home) or tracer.poll() is not None, "the first update check", 60)
        if tracer.poll() is not None:
            raise E2EError("the program ended (code %s) before its update check" % tracer.returncode)
        print("first update check %.1f s after the start" % (time.monotonic() - started), flush=True)
        time.sleep(max(0.0, RUN_SECONDS - (time.monotonic() - started)))
        if tracer.poll() is not None:
            raise E2EError("the program ended (code %s) within %d s" % (tracer.returncode, RUN_SECONDS))
        os.kill(pid, signal.SIGTERM)
        tracer.wait(60)
    finally:
        if tracer.poll() is None:
            # The tracer and the program with it: killed alone, strace would leave the program running.
            os.killpg(tracer.pid, signal.SIGKILL)
            tracer.wait()
        if pid:
            wait_for(lambda: not os.path.exists("/proc/%d" % pid), "the traced program to end", 60)
        remove_instance_blocks(runtime)
    with open(trace, encoding="utf-8", errors="replace") as f:
        calls = [line for line in f if "connect(" in line]
    outward = [line.strip() for line in calls if "AF_INET" in line]
    if outward:
        raise E2EError("connects beyond the local sockets:\n" + "\n".join(outward[:20]))
    print("%d connect calls, none AF_INET or AF_INET6" % len(calls), flush=True)


if __name__ == "__main__":
    main()
