#!/usr/bin/python3
"""Start-up: from starting the program to the first frame of its main window.

    startup_bench.py PROGRAM IMPORT_DIR QMLSCENE [WARM_RUNS]

QMLSCENE is the real qmlscene binary (not the qtchooser wrapper on the
PATH, whose own start would be counted against the peer). Both the program
and qmlscene showing an empty Window of the same size run
on one private Xvfb (GLX, Mesa llvmpipe, a 96 dpi desktop), one after the
other, each with a home of its own. "First frame" is the first frame the
window's render thread swapped to the screen: the program reports it on its
standard error when FRAMORY_REPORT_FIRST_FRAME is set, and qmlscene reports
it through the QML module FramoryBench (IMPORT_DIR), which arms the same
code. The time is from the start of the process to that line.

Cold: the first start in a fresh home (no QML disk cache, no settings); the
operating system's file cache is not dropped (that needs root). Warm: the
median of the next WARM_RUNS starts (default 7) in the same home, the two
programs taking turns. The program is quit as a user does (Ctrl+Q), so that
it stores its settings; qmlscene is terminated.

The last line: "startup: ratio R (ours warm ms, qmlscene warm ms)".
"""
import os
import selectors
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2elib import E2EError, Session  # noqa: E402

FIRST_FRAME = "first frame "
DEADLINE = 120.0


def fresh_home(session, name):
    """The session's environment with HOME and the XDG folders in a folder of their own."""
    home = os.path.join(session.workdir, "homes", name)
    for sub in ("config", "data", "cache", "run", "tmp"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env = dict(session.env)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_RUNTIME_DIR": os.path.join(home, "run"), "TMPDIR": os.path.join(home, "tmp"),
                "FRAMORY_REPORT_FIRST_FRAME": "1"})
    return env


def start_until_first_frame(args, env):
    """Starts the process; returns (process, milliseconds to the first frame, "WxH")."""
    started = time.monotonic()
    process = subprocess.Popen(args, env=env, cwd=env["HOME"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    selector = selectors.DefaultSelector()
    selector.register(process.stderr, selectors.EVENT_READ)
    pending = b""
    try:
        while True:
            left = started + DEADLINE - time.monotonic()
            if left <= 0 or not selector.select(left):
                raise E2EError("%s showed no frame within %.0f s" % (args[0], DEADLINE))
            chunk = os.read(process.stderr.fileno(), 65536)
            if not chunk:
                raise E2EError("%s ended (code %s) before its first frame" % (args[0], process.wait()))
            pending += chunk
            for line in pending.decode("utf-8", "replace").splitlines():
                if line.startswith(FIRST_FRAME):
                    elapsed = (time.monotonic() - started) * 1000.0
                    return process, elapsed, line[len(FIRST_FRAME):].strip()
    finally:
        selector.close()


def finish(process, timeout=60):
    """Waits for the end, reading what is left of the standard error."""
    try:
        process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise E2EError("%d did not end within %d s" % (process.pid, timeout))


def run_program(session, program, env):
    process, ms, size = start_until_first_frame([program], env)
    window = session.wait_window("^Framory$")
    session.focus(window)
    session.key("ctrl+q")
    finish(process)
    return ms, size


def run_qmlscene(qmlscene, qml, imports, env):
    process, ms, size = start_until_first_frame([qmlscene, "-I", imports, qml], env)
    process.terminate()
    finish(process)
    return ms, size


def main():
    program, imports, qmlscene = sys.argv[1], sys.argv[2], sys.argv[3]
    warm_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    with Session(os.path.join(os.getcwd(), "startup-run"), app=program) as session:
        session.set_logical_dpi(96)
        ours_env = fresh_home(session, "program")
        scene_env = fresh_home(session, "qmlscene")

        ours_cold, size = run_program(session, program, ours_env)
        width, height = size.split("x")
        qml = os.path.join(session.workdir, "empty.qml")
        with open(qml, "w", encoding="utf-8") as f:
            f.write("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport FramoryBench 1.0\n"
                    "Window { width: %s; height: %s; visible: true; title: \"empty\" }\n" % (width, height))
        scene_cold, scene_size = run_qmlscene(qmlscene, qml, imports, scene_env)
        if scene_size != size:
            raise E2EError("qmlscene showed %s, the program %s" % (scene_size, size))

        ours, scene = [], []
        for _ in range(warm_runs):
            ours.append(run_program(session, program, ours_env)[0])
            scene.append(run_qmlscene(qmlscene, qml, imports, scene_env)[0])

    ours_warm, scene_warm = statistics.median(ours), statistics.median(scene)
    print("window %s; warm runs %d" % (size, warm_runs))
    print("ours     cold %6.0f ms, warm %6.0f ms (runs: %s)" % (ours_cold, ours_warm, " ".join("%.0f" % v for v in ours)))
    print("qmlscene cold %6.0f ms, warm %6.0f ms (runs: %s)" % (scene_cold, scene_warm,
                                                                 " ".join("%.0f" % v for v in scene)))
    print("startup: ratio %.2f (%.0f ms, %.0f ms)" % (ours_warm / scene_warm, ours_warm, scene_warm))


if __name__ == "__main__":
    main()
