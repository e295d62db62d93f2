#!/usr/bin/python3
"""The installer run of the real program, from copies of the application folder.

A "release" is the built application folder copied as Framory.app with its
Resources/version bumped, a symbolic link and a folder mode of its own; the
"installed" application is another copy with a file that the release lacks,
which the update keeps. Each case runs the release's program with
--suinstall on a private X display (xdotool answers the failure box) and
checks the installed tree against pristine copies with diff -r and
find -printf '%P %y %m %l'. One case points the usage events at a collector
that accepts and never answers: the relaunch still follows the swap at once.

    installer_process.py --app-dir build/test/Framory --workdir <folder>
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2elib import E2EError, Session, assert_same_tree, end_process, listing, processes_of, wait_for  # noqa: E402,E501

NEW_VERSION = "2.0.9.7"
PROGRAM = "framory"


def siblings(target):
    parent, name = os.path.split(target)
    return [n for n in os.listdir(parent) if n.startswith("." + name + ".update-")]


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class Fixtures:
    def __init__(self, app_dir, root):
        self.root = root
        # Hard links: nothing here is written in place (the installer copies
        # and renames), so the copies cost no space.
        self.old = os.path.join(root, "pristine-old", "Framory")
        self.new = os.path.join(root, "release", "Framory.app")
        self._copy(app_dir, self.old)
        with open(os.path.join(self.old, "Resources", "stale.txt"), "w") as f:
            f.write("only in the installed application\n")
        self._copy(app_dir, self.new)
        version = os.path.join(self.new, "Resources", "version")
        os.unlink(version)
        with open(version, "w") as f:
            f.write(NEW_VERSION + "\n")
        os.symlink("version", os.path.join(self.new, "Resources", "version-link"))
        os.chmod(os.path.join(self.new, "Helpers"), 0o750)
        # What an update leaves: the release, and what only the installation had.
        self.updated = os.path.join(root, "updated", "Framory")
        self._copy(self.new, self.updated)
        os.link(os.path.join(self.old, "Resources", "stale.txt"), os.path.join(self.updated, "Resources", "stale.txt"))
        with open(os.path.join(app_dir, "Resources", "version")) as f:
            self.old_version = f.read().strip()
        self._cases = 0

    @staticmethod
    def _copy(source, target):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["cp", "-al", source, target], check=True)

    def installed(self, name="Framory"):
        """A fresh installed copy in a folder of its own; returns its path."""
        self._cases += 1
        target = os.path.join(self.root, "case-%d" % self._cases, name)
        self._copy(self.old, target)
        return target


class Case:
    """One session (display, home) for a case; the release's program runs in it."""

    def __init__(self, fixtures, workdir):
        self.fixtures = fixtures
        self.session = Session(workdir, app=os.path.join(fixtures.new, "bin", PROGRAM))

    def __enter__(self):
        self.session.__enter__()
        return self

    def __exit__(self, *exc):
        return self.session.__exit__(*exc)

    def install(self, target, *extra, env=None, program=None, prefix=()):
        args = list(prefix) + (["--suinstall=" + target] if target is not None else []) + list(extra)
        return self.session.start_app(args, extra_env=env, program=program)


def check_refused(fixtures, workdir):
    files = os.path.join(fixtures.root, "refused")
    os.makedirs(os.path.join(files, "empty"))
    with open(os.path.join(files, "file"), "w") as f:
        f.write("x\n")
    targets = [os.path.join(files, "missing"), os.path.join(files, "empty"), os.path.join(files, "file"),
               fixtures.new, ""]
    with Case(fixtures, workdir) as case:
        for target in targets:
            before = listing(fixtures.root)
            app = case.install(target)
            code = app.wait_exit(120)
            if code != 0:
                raise E2EError("refused target %r: exit code %d" % (target, code))
            app.wait_log(r"\[error\].*invalid install parameter, quiting")
            if "copying from" in app.log_text():
                raise E2EError("refused target %r was copied" % target)
            if listing(fixtures.root) != before:
                raise E2EError("refused target %r changed files" % target)
    print("refused targets: missing, empty folder, file, own folder, empty value")


def check_no_launch(fixtures, workdir):
    target = fixtures.installed()
    with Case(fixtures, workdir) as case:
        app = case.install(target, "--sunolaunch=true")
        if app.wait_exit(300) != 0:
            raise E2EError("no-launch run failed")
        app.wait_log("completed")
    assert_same_tree(target, fixtures.updated)
    if siblings(target):
        raise E2EError("siblings left: %s" % siblings(target))
    if processes_of(os.path.join(target, "bin", PROGRAM)):
        raise E2EError("sunolaunch started the installed application")
    print("sunolaunch: swapped, nothing started")


def check_relaunch(fixtures, workdir):
    target = fixtures.installed("Framory Test")
    executable = os.path.join(target, "bin", PROGRAM)
    with Case(fixtures, workdir) as case:
        app = case.install(target)
        case.session.wait_window("Software Update")
        case.session.screenshot("installing")
        started = time.monotonic()
        if app.wait_exit(300) != 0:
            raise E2EError("installer run failed")
        print("installer run: %.1f s after the window" % (time.monotonic() - started))
        pid = wait_for(lambda: (processes_of(executable) or [None])[0], "the relaunched application", 60)
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")[:-1]
            if argv != [executable.encode(), b"--suupdated=true"]:
                raise E2EError("relaunched with %r" % argv)
            wait_for(lambda: "appVersion=" + NEW_VERSION in app.log_text(), "the new version in the log", 120)
        finally:
            end_process(pid)
    assert_same_tree(target, fixtures.updated)
    if siblings(target):
        raise E2EError("siblings left: %s" % siblings(target))
    print("relaunch: %s --suupdated=true, version %s" % (executable, NEW_VERSION))


def check_copy_failure(fixtures, workdir):
    target = fixtures.installed()
    script = "ulimit -f 2048; trap '' XFSZ; exec \"$0\" \"$@\""
    with Case(fixtures, workdir) as case:
        app = case.install(target, program="/bin/sh",
                           prefix=["-c", script, os.path.join(fixtures.new, "bin", PROGRAM)])
        app.wait_log(r"failed, code: 2", 300)
        box = case.session.wait_window("Software Update")
        case.session.screenshot("failure-box")
        case.session.focus(box)
        case.session.key("Escape")
        if app.wait_exit(60) != 0:
            raise E2EError("failed run ended badly")
        if siblings(target):
            raise E2EError("siblings left: %s" % siblings(target))
    assert_same_tree(target, fixtures.old)
    if processes_of(os.path.join(target, "bin", PROGRAM)):
        raise E2EError("a failed update started the application")
    print("copy failure: Error 2 box, installation untouched")


def check_killed(fixtures, workdir, step):
    target = fixtures.installed()
    with Case(fixtures, workdir) as case:
        app = case.install(target, "--sunolaunch=true", env={"FRAMORY_INSTALLER_STOP": step})
        wait_for(lambda: process_state(app.pid) == "T", "the installer stopped at %s" % step, 300)
        os.kill(app.pid, signal.SIGKILL)
        app.wait_exit(60)
        expected, version = (fixtures.updated, NEW_VERSION) if step == "swapped" else (fixtures.old,
                                                                                       fixtures.old_version)
        assert_same_tree(target, expected)
        left = siblings(target)
        # The installed program's start removes what the killed swap left.
        installed = case.session.start_app(program=os.path.join(target, "bin", PROGRAM))
        installed.wait_log("appVersion=" + version, 120)
        wait_for(lambda: not siblings(target), "the start removing %s" % left, 120)
        installed.stop()
        assert_same_tree(target, expected)
        again = case.install(target, "--sunolaunch=true")
        if again.wait_exit(300) != 0:
            raise E2EError("the run after a kill at %s failed" % step)
    assert_same_tree(target, fixtures.updated)
    if siblings(target):
        raise E2EError("siblings left after the next run: %s" % siblings(target))
    print("kill -9 at %s: whole %s tree, %d stale sibling(s) removed by the next start"
          % (step, "new" if step == "swapped" else "old", len(left)))


class StalledCollector:
    """A usage-event collector on loopback that reads each request and never answers."""

    def __init__(self):
        self._server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._server.bind(("127.0.0.1", 0))
        self._server.listen(16)
        self.port = self._server.getsockname()[1]
        self._held, self._requests, self._lock = [], [], threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._server.accept()
            except OSError:
                return
            self._held.append(connection)
            threading.Thread(target=self._read, args=(connection,), daemon=True).start()

    def _read(self, connection):
        data = b""
        while b"\r\n\r\n" not in data:
            try:
                piece = connection.recv(4096)
            except OSError:
                return
            if not piece:
                return
            data += piece
        with self._lock:
            self._requests.append(data.split(b"\r\n", 1)[0].decode("latin-1"))

    def requests(self):
        with self._lock:
            return list(self._requests)

    def close(self):
        self._server.close()
        for connection in self._held:
            connection.close()


def read_text(path):
    """The file's text; "" while it cannot be read."""
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def check_stalled_collector(fixtures, workdir):
    target = fixtures.installed()
    executable = os.path.join(target, "bin", PROGRAM)
    version = os.path.join(target, "Resources", "version")
    collector = StalledCollector()
    links = os.path.join(fixtures.root, "stalled-links.ini")
    with open(links, "w") as f:
        f.write("[Addresses]\nanalytics=http://127.0.0.1:%d\n" % collector.port)
    try:
        with Case(fixtures, workdir) as case:
            app = case.install(target, env={"FRAMORY_LINKS_FILE": links})
            wait_for(lambda: read_text(version).strip() == NEW_VERSION, "the swap", 300, interval=0.02)
            swapped = time.monotonic()
            pid = wait_for(lambda: (processes_of(executable) or [None])[0], "the relaunched application", 300,
                           interval=0.02)
            relaunch = time.monotonic() - swapped
            try:
                wait_for(lambda: any("ea=Completed" in line for line in collector.requests()),
                         "the Completed event at the collector", 60)
                if app.wait_exit(120) != 0:
                    raise E2EError("installer run failed")
                # Only a relaunch that took over the single-instance key gets this far.
                wait_for(lambda: "appVersion=" + NEW_VERSION in app.log_text(), "the new version in the log", 120)
            finally:
                end_process(pid)
    finally:
        collector.close()
    # Within 5 s on an idle machine; the generous bound holds on a loaded one
    # and still tells the wait from a collector's time-out (120 s).
    if relaunch > 60:
        raise E2EError("relaunched %.1f s after the swap" % relaunch)
    assert_same_tree(target, fixtures.updated)
    print("stalled collector: relaunched %.1f s after the swap, the Completed event sent" % relaunch)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--workdir", required=True)
    options = parser.parse_args()
    workdir = os.path.abspath(options.workdir)
    shutil.rmtree(workdir, ignore_errors=True)
    # Leaks are the start-up tests' subject; a report would change exit codes here.
    os.environ["ASAN_OPTIONS"] = "detect_leaks=0"
    fixtures = Fixtures(os.path.abspath(options.app_dir), os.path.join(workdir, "trees"))
    check_refused(fixtures, os.path.join(workdir, "refused"))
    check_no_launch(fixtures, os.path.join(workdir, "no-launch"))
    check_relaunch(fixtures, os.path.join(workdir, "relaunch"))
    check_stalled_collector(fixtures, os.path.join(workdir, "stalled-collector"))
    check_copy_failure(fixtures, os.path.join(workdir, "copy-failure"))
    for step in ("waiting", "copying", "swapped"):
        check_killed(fixtures, os.path.join(workdir, "killed-" + step), step)


if __name__ == "__main__":
    main()
