"""Drive the real Framory window as a user would, on a private X display.

Run by /usr/bin/python3 (Debian's, which has python3-dbus for the fake desktop
services). Standard library only; the X tools are Xvfb, xdotool, xwininfo
and ffmpeg (screenshots through x11grab).

    from e2elib import Session

    with Session(workdir, app="/path/to/Framory/bin/framory") as s:
        s.start_services()            # fake org.freedesktop.FileManager1 (+ login1)
        app = s.start_app()           # fresh HOME, DISPLAY, private session bus
        s.wait_window("Framory")      # window id once a visible window has that name
        s.click(800, 661)             # screen coordinates (default screen 1600x1000)
        s.type_text("Holiday ü")      # key presses; letters beyond ASCII get keys of their own
        s.key("ctrl+s")               # xdotool key names: Return, Escape, ctrl+a ...
        s.screenshot("render")        # <workdir>/screenshots/<nn>-render.png
        s.wait_pixel(x, y, (207, 34, 42), "the red button")  # colour checks where only a picture tells
        s.opened()                    # what went to the fake xdg-open / xdg-email
        s.wait_for(lambda: ..., "what is awaited", timeout=60)
        app.wait_log("Slideshow")     # a line of the application's log
        s.service_calls()             # lines the fake services recorded
        app.assert_no_qml_warnings()  # any QML warning in log or stderr fails
        app.wait_exit()               # exit code

    server = start_nginx(root, prefix)  # nginx for root's files on a free loopback port; server.url("/x"),
    server.requests(); server.stop()    # "GET /x 200" lines; ended by its pid
    processes_of(path[, parent]), end_process(pid)    # processes by program, ended by pid (not our children)
    remove_instance_blocks(runtime_folder)            # single-instance blocks a killed program left
    assert_same_tree(actual, expected)                # diff -r and find -printf '%P %y %m %l'

Session(workdir, app, width=1600, height=1000)
    workdir      a folder of this run (made if missing): home/, screenshots/,
                 app-N.stdout/.stderr, xvfb.log, dbus.log, services.record,
                 bin/ (fake xdg-open and xdg-email, first on PATH), opened.record.
    home         workdir/home: HOME, with the XDG folders inside it.
    display      ":N" (Xvfb picks a free number itself).
    env          the environment the application gets.
Every wait raises E2EError (with what was awaited) when its deadline passes;
the deadlines are generous, the waits end as soon as the state is seen.
Closing the session ends, by their own ids, only the processes it started,
and removes the single-instance blocks that programs it killed left behind.
"""
import ctypes
import glob
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

DEFAULT_TIMEOUT = 60.0
# Until a program's first window: ctest runs the sanitizer build's program,
# which starts in tens of seconds on a loaded machine.
START_TIMEOUT = 180.0
XVFB_TIMEOUT = 90.0
# What a session runs; a missing one fails the run at once, by name.
TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "xkbcomp", "dbus-daemon", "ffmpeg", "ffprobe")
PYTHON_MODULES = ("dbus", "gi")   # the fake desktop services (python3-dbus, python3-gi)


class E2EError(AssertionError):
    """A step of the scenario did not happen."""


def wait_for(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Polls predicate() until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            if os.environ.get("E2E_TRACE"):
                print("  waited %.1f s for %s" % (time.monotonic() - deadline + timeout, what), flush=True)
            return value
        if time.monotonic() > deadline:
            raise E2EError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _lines(path):
    """The lines of a text file; none while it does not exist."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def _stop(process, grace=10.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def listing(path):
    out = subprocess.run(["find", path, "-printf", "%P %y %m %l\n"], check=True, capture_output=True,
                         text=True).stdout
    return sorted(out.splitlines())


def assert_same_tree(actual, expected):
    diff = subprocess.run(["diff", "-r", "--no-dereference", actual, expected], capture_output=True, text=True)
    if diff.returncode != 0:
        raise E2EError("%s differs from %s:\n%s" % (actual, expected, diff.stdout[:2000]))
    if listing(actual) != listing(expected):
        raise E2EError("%s has other names, kinds, modes or links than %s" % (actual, expected))


def _parent_of(pid):
    with open("/proc/%s/stat" % pid, encoding="utf-8", errors="replace") as f:
        # "pid (name) state ppid ...": the name may hold spaces and brackets.
        return int(f.read().rsplit(")", 1)[1].split()[1])


def processes_of(executable, parent=None):
    """Pids whose program is `executable` (children of `parent` only, when
    given: other tests may run the same program at the same time)."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) == executable and (parent is None or _parent_of(pid) == parent):
                pids.append(int(pid))
        except (OSError, ValueError, IndexError):
            pass
    return pids


def end_process(pid):
    """Ends a process that is not our child, by its pid."""
    os.kill(pid, signal.SIGTERM)
    try:
        wait_for(lambda: not os.path.exists("/proc/%d" % pid), "process %d to end" % pid, 30)
    except E2EError:
        os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not os.path.exists("/proc/%d" % pid), "process %d to die" % pid, 30)

def remove_instance_blocks(folder):
    """Removes the single-instance blocks whose key files ("instance-*.shm") lie in `folder` and
    that no process is attached to, and their key files: a killed program never removes its
    block, and System V keeps it until the machine stops."""
    blocks = {}
    with open("/proc/sysvipc/shm", encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            key, shmid, _, _, _, _, attached = line.split()[:7]
            blocks[int(key)] = (int(shmid), int(attached))
    libc = ctypes.CDLL(None, use_errno=True)
    for path in glob.glob(os.path.join(folder, "instance-*.shm")):
        status = os.stat(path)
        # ftok(path, 'Q') as glibc makes it, signed as the kernel lists it.
        key = ctypes.c_int32((ord("Q") << 24) | ((status.st_dev & 0xff) << 16) | (status.st_ino & 0xffff)).value
        shmid, attached = blocks.get(key, (None, 0))
        if attached:
            continue   # a live program still uses it
        if shmid is not None:
            libc.shmctl(shmid, 0, None)   # IPC_RMID
        os.remove(path)


class Nginx:
    """nginx serving the files of `root` over plain HTTP on 127.0.0.1 (see start_nginx)."""

    def __init__(self, root, prefix):
        self.root = os.path.abspath(root)
        self.prefix = os.path.abspath(prefix)
        self.port = None
        self.process = None

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def requests(self):
        """The requests answered so far, one "GET /path 200" line each, in order."""
        return _lines(os.path.join(self.prefix, "access.log"))

    def _start(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        conf = os.path.join(self.prefix, "nginx.conf")
        temp = "\n".join("  %s_temp_path %s;" % (name, os.path.join(self.prefix, name))
                         for name in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        with open(conf, "w") as f:
            f.write("daemon off;\nmaster_process off;\npid %s/nginx.pid;\nerror_log %s/error.log warn;\n"
                    "events { worker_connections 64; }\nhttp {\n"
                    "  log_format requests '$request_method $request_uri $status';\n"
                    "  access_log %s/access.log requests;\n  default_type application/octet-stream;\n%s\n"
                    "  server {\n    listen 127.0.0.1:%d;\n    root %s;\n  }\n}\n"
                    % (self.prefix, self.prefix, self.prefix, temp, self.port, self.root))
        self.process = subprocess.Popen(["nginx", "-p", self.prefix, "-c", conf, "-e",
                                         os.path.join(self.prefix, "error.log")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def listening():
            if self.process.poll() is not None:
                return "ended"
            with socket.socket() as client:
                return "up" if client.connect_ex(("127.0.0.1", self.port)) == 0 else None
        return wait_for(listening, "nginx on port %d" % self.port, 30) == "up"

    def stop(self):
        """Ends nginx by its own pid."""
        _stop(self.process)


def start_nginx(root, prefix):
    """Starts nginx for the files of `root` on a free loopback port, with its configuration, logs and
    temporary files in the private folder `prefix` (made if missing); returns its Nginx. A port taken
    between the choice and the start is retried with another."""
    if shutil.which("nginx") is None:
        raise E2EError("missing: nginx")
    os.makedirs(prefix, exist_ok=True)
    server = Nginx(root, prefix)
    for _ in range(5):
        if server._start():
            return server
    raise E2EError("nginx did not start; see %s/error.log" % prefix)


class App:
    """One run of the application: its process, output files and logs."""

    # A QML warning: "qrc:/Main.qml:12: TypeError ..." or "file:///…/X.qml:3:5: …".
    QML_WARNING = re.compile(r"(qrc:|file:)\S*\.qml:\d+|QML \w+:|Binding loop|ReferenceError|TypeError")

    def __init__(self, session, process, stdout_path, stderr_path):
        self.session = session
        self.process = process
        self.stdout_path = stdout_path
        self.stderr_path = stderr_path

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def log_files(self):
        """The application's own logs of this home (app_*.log first)."""
        folder = os.path.join(self.session.home, "data", "framory.app", "Framory", "Framory")
        return sorted(glob.glob(os.path.join(folder, "app_*.log"))) + \
            sorted(glob.glob(os.path.join(folder, "log_*.log"))) + \
            sorted(glob.glob(os.path.join(folder, "orvane_*.log")))

    def log_text(self):
        return "\n".join(line for path in self.log_files() + [self.stdout_path, self.stderr_path]
                         for line in _lines(path))

    def wait_log(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Waits for a log/output line matching the regular expression; returns the line."""
        expression = re.compile(pattern)

        def found():
            for line in self.log_text().splitlines():
                if expression.search(line):
                    return line
            if not self.running():
                raise E2EError("the application ended (code %s) before a log line matching %r"
                               % (self.process.returncode, pattern))
            return None
        return wait_for(found, "log line %r" % pattern, timeout)

    def qml_warnings(self):
        return [line for line in self.log_text().splitlines() if self.QML_WARNING.search(line)]

    def assert_no_qml_warnings(self):
        warnings = self.qml_warnings()
        if warnings:
            raise E2EError("QML warnings:\n" + "\n".join(warnings[:20]))

    def assert_running(self):
        if not self.running():
            raise E2EError("the application ended with code %s; stderr:\n%s"
                           % (self.process.returncode, self._tail(self.stderr_path)))

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("the application did not end within %.0f s" % timeout)

    def stop(self):
        _stop(self.process)

    @staticmethod
    def _tail(path, lines=40):
        return "\n".join(_lines(path)[-lines:])


def require_tools():
    """Raises E2EError naming every tool or Python module of TOOLS and PYTHON_MODULES that is missing."""
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    for module in PYTHON_MODULES:
        try:
            __import__(module)
        except ImportError:
            missing.append("python3 module " + module)
    if missing:
        raise E2EError("missing: %s (scripts/install-deps.sh --tests installs them)" % ", ".join(missing))


class Session:
    """A private X display, session bus and home; see the module's docstring."""

    def __init__(self, workdir, app=None, width=1600, height=1000):
        self.workdir = os.path.abspath(workdir)
        self.app_path = app
        self.width, self.height = width, height
        self._own_keys = set()   # characters given a key of their own (_ensure_keys)
        self.home = os.path.join(self.workdir, "home")
        self.screenshots = os.path.join(self.workdir, "screenshots")
        self.record_path = os.path.join(self.workdir, "services.record")
        self.opened_path = os.path.join(self.workdir, "opened.record")
        self._shots = 0
        self._runs = 0
        self._processes = []
        self.apps = []
        self.display = None
        self.env = None

    # --- set-up and tear-down -------------------------------------------------
    def __enter__(self):
        try:
            self.open()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def open(self):
        require_tools()
        if os.path.exists(os.path.join(self.workdir, "xvfb.log")):
            shutil.rmtree(self.workdir)   # an earlier run of a session
        elif os.path.isdir(self.workdir) and os.listdir(self.workdir):
            raise E2EError("%s is not empty and not a session's folder" % self.workdir)
        os.makedirs(self.screenshots)
        for sub in ("config", "data", "cache", "run", "tmp"):
            os.makedirs(os.path.join(self.home, sub))
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.display = self._start_xvfb()
        bus = self._start_bus()
        bin_dir = self._write_fake_opener()
        self.env = {
            "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "USER": os.environ.get("USER", "root"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": bus,
            "QT_QPA_PLATFORM": "xcb",
        }
        # FRAMORY_TEST_RUN: what outlives the run is found by it (test.sh).
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "FRAMORY_TEST_RUN"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # A program of the sanitizer build: Mesa and the X libraries unload
        # modules whose allocations LeakSanitizer then reports without a name
        # to suppress; leaks are the unit tests' business, a session checks
        # behaviour (the exit code still counts).
        self.env["ASAN_OPTIONS"] = ":".join(filter(None, [self.env.get("ASAN_OPTIONS"), "detect_leaks=0"]))

    def close(self):
        for app in self.apps:
            app.stop()
        for process in reversed(self._processes):
            _stop(process)
        self._processes = []
        if os.path.isdir(os.path.join(self.home, "run")):
            remove_instance_blocks(os.path.join(self.home, "run"))

    def _spawn(self, args, log_name, **kwargs):
        log = open(os.path.join(self.workdir, log_name), "wb")
        process = subprocess.Popen(args, stdout=kwargs.pop("stdout", log), stderr=log,
                                   stdin=subprocess.DEVNULL, **kwargs)
        log.close()
        self._processes.append(process)
        return process

    def _write_fake_opener(self):
        """xdg-open and xdg-email that only record their arguments: nothing leaves the session."""
        bin_dir = os.path.join(self.workdir, "bin")
        os.makedirs(bin_dir)
        for name in ("xdg-open", "xdg-email"):
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write('#!/bin/sh\nprintf \'%%s\\n\' "$*" >> "%s"\n' % self.opened_path)
            os.chmod(path, 0o755)
        return bin_dir

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "%dx%dx24" % (self.width, self.height), "+extension", "GLX",
                     "-nolisten", "tcp", "-noreset"], "xvfb.log", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        # Xvfb names its display once it listens: seconds, but over 30 s was
        # seen with the machine loaded by sanitizer programs.
        deadline = time.monotonic() + XVFB_TIMEOUT
        while not number.endswith(b"\n"):
            if not select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))[0]:
                raise E2EError("Xvfb did not name its display within %.0f s; see xvfb.log" % XVFB_TIMEOUT)
            chunk = os.read(read_end, 16)
            if not chunk:
                raise E2EError("Xvfb ended at start; see xvfb.log")
            number += chunk
        os.close(read_end)
        return ":" + number.decode().strip()

    def _start_bus(self):
        process = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              "dbus.log", stdout=subprocess.PIPE)
        address = process.stdout.readline().decode().strip()
        process.stdout.close()
        if not address:
            raise E2EError("dbus-daemon did not start; see dbus.log")
        return address

    # --- services and the application ------------------------------------------
    def start_services(self, script=None):
        """Starts the fake desktop services on the session bus; waits until they own their names."""
        script = script or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "peers",
                                        "fake_services.py")
        env = dict(self.env)
        self._spawn(["/usr/bin/python3", script, self.record_path], "services.log", env=env)
        wait_for(lambda: "ready" in self.service_calls(), "the fake desktop services", 30)

    def service_calls(self):
        """Lines recorded by the fake services so far."""
        return _lines(self.record_path)

    def opened(self):
        """What the application handed to xdg-open or xdg-email, one entry per call."""
        return _lines(self.opened_path)

    def start_app(self, args=(), extra_env=None, program=None):
        """Starts the application (stdout/stderr to app-N.stdout/.stderr) and returns its App."""
        self._runs += 1
        env = dict(self.env)
        env.update(extra_env or {})
        base = os.path.join(self.workdir, "app-%d" % self._runs)
        with open(base + ".stdout", "wb") as out, open(base + ".stderr", "wb") as err:
            process = subprocess.Popen([program or self.app_path] + list(args), env=env, cwd=self.home,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        app = App(self, process, base + ".stdout", base + ".stderr")
        self.apps.append(app)
        return app

    # --- windows -------------------------------------------------------------
    def _xdotool(self, *args, timeout=30.0):
        started = time.monotonic()
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True,
                                text=True, timeout=timeout)
        if os.environ.get("E2E_TRACE") and time.monotonic() - started > 1:
            print("  xdotool %s took %.1f s" % (" ".join(str(a) for a in args[:4]), time.monotonic() - started))
        return result

    def find_windows(self, name):
        """Ids of the visible windows whose name matches the regular expression."""
        result = self._xdotool("search", "--onlyvisible", "--name", name)
        return [int(w) for w in result.stdout.split()]

    def visible_windows(self):
        """Ids of every visible top-level window on the display, menus and popups included
        (a menu carries no name that --name finds, but a class)."""
        result = self._xdotool("search", "--onlyvisible", "--class", ".")
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible window whose name matches the regular expression; returns its id."""
        return wait_for(lambda: (self.find_windows(name) or [None])[0], "a window named %r" % name, timeout)

    def wait_no_window(self, name, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: not self.find_windows(name), "no window named %r" % name, timeout)

    def window_name(self, window):
        return self._xdotool("getwindowname", window).stdout.strip()

    def window_geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self._xdotool("getwindowgeometry", "--shell", window).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def set_logical_dpi(self, dpi=96):
        """Publishes the display's logical resolution (Xft.dpi) as a desktop session does. Without
        it Qt takes the physical one of a bare Xvfb, 100 dpi, and its high-DPI scaling enlarges
        every window and size by 100/96."""
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        "Xft.dpi:\t%d\n" % dpi], env=self.env, check=True, timeout=30)

    def focus(self, window):
        """Gives the window the keyboard (there is no window manager to do it)."""
        self._xdotool("windowfocus", "--sync", window)

    # --- input ---------------------------------------------------------------
    def pointer(self):
        """(x, y) of the pointer."""
        out = self._xdotool("getmouselocation", "--shell").stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # "mousemove --sync" to where the pointer already is waits for a motion that never comes.
        if self.pointer() != (x, y):
            self._xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self._xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def double_click(self, x, y):
        self.click(x, y, repeat=2)

    def drag(self, x1, y1, x2, y2, steps=12, pause=0.03):
        """Presses at (x1, y1), moves in steps (so drag thresholds and hover follow) and releases at (x2, y2)."""
        self.move(x1, y1)
        self._xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            # Pacing the motion events, not waiting for a state: a drag needs time between them.
            time.sleep(pause)
            self.move(x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
        time.sleep(pause)
        self._xdotool("mouseup", 1)

    def type_text(self, text, delay_ms=15):
        self._ensure_keys(text)
        self._xdotool("type", "--delay", delay_ms, "--", text, timeout=60 + len(text))

    def _ensure_keys(self, text):
        """Gives each character of `text` beyond ASCII a spare key of its own, for good: for a
        character missing from the map xdotool would remap a key just for the press, which Qt
        reads too late when the machine is loaded (the character is lost)."""
        missing = sorted({c for c in text if ord(c) > 127} - self._own_keys)
        if not missing:
            return
        dump = subprocess.run(["xkbcomp", "-xkb", self.display, "-"], env=self.env, capture_output=True,
                              text=True, check=True, timeout=30).stdout
        symbols = dump.index("xkb_symbols")
        used = set(re.findall(r"key <(\w+)>", dump[symbols:]))
        codes = sorted(((int(code), name) for name, code in re.findall(r"<(\w+)>\s*=\s*(\d+);", dump[:symbols])),
                       reverse=True)
        spare = [name for code, name in codes if name not in used and 8 <= code <= 255]
        if len(spare) < len(missing):
            raise E2EError("no spare keys left for %r" % missing)
        end = dump.index("\n};", symbols) + 1
        keys = "".join("    key <%s> { [ U%04X ] };\n" % (name, ord(c)) for name, c in zip(spare, missing))
        path = os.path.join(self.workdir, "keymap.xkb")
        with open(path, "w") as f:
            f.write(dump[:end] + keys + dump[end:])
        subprocess.run(["xkbcomp", "-w", "0", path, self.display], env=self.env, capture_output=True, check=True,
                       timeout=30)
        self._own_keys.update(missing)

    def enter_in_file_dialog(self, text):
        """Types `text` into the focused file dialog's name field in place of what the field
        holds, then Return (a folder: moves there; names or a path: accepts them). The field is
        not always empty: on a slow program the dialog fills it from the list's selection or
        filter while it appears, and Return would take "*<typed folder>" as a name filter."""
        self.key("ctrl+a")
        self.type_text(text)
        self.key("Return")

    def key(self, *keys):
        """One or more key strokes in xdotool's names: "ctrl+s", "Return", "Escape", "Tab"."""
        self._xdotool("key", "--delay", 60, *keys)

    # --- pictures ------------------------------------------------------------
    def screenshot(self, name):
        """Grabs the whole screen to screenshots/<nn>-<name>.png; returns the path."""
        self._shots += 1
        path = os.path.join(self.screenshots, "%02d-%s.png" % (self._shots, name))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                        "%dx%d" % (self.width, self.height), "-i", self.display, "-frames:v", "1", path],
                       env=self.env, check=True, capture_output=True, timeout=60)
        return path

    def grab_rgb(self, x, y, width, height):
        """Raw RGB bytes of a screen region (to compare or test a colour)."""
        result = subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                 "%dx%d" % (width, height), "-i", "%s+%d,%d" % (self.display, x, y),
                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                                env=self.env, check=True, capture_output=True, timeout=60)
        return result.stdout

    def pixel(self, x, y):
        """(r, g, b) of one screen pixel."""
        return tuple(self.grab_rgb(x, y, 1, 1))

    def wait_pixel(self, x, y, colour, what, tolerance=12, timeout=DEFAULT_TIMEOUT):
        """Waits until the pixel is within `tolerance` of `colour` in every channel."""
        def matches():
            return all(abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), colour))
        wait_for(matches, "%s (colour %r at %d,%d)" % (what, colour, x, y), timeout, interval=0.2)

    def settled_picture(self, region, timeout=DEFAULT_TIMEOUT, calm=1.0):
        """The region's bytes once they stayed the same for `calm` seconds (animations ended)."""
        last = [self.grab_rgb(*region), time.monotonic()]

        def settled():
            now = self.grab_rgb(*region)
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return time.monotonic() - last[1] >= calm
        wait_for(settled, "a still picture in %r" % (region,), timeout, interval=0.2)
        return last[0]

    def wait_screen_change(self, region, before, timeout=DEFAULT_TIMEOUT):
        """Waits until the region (x, y, w, h) differs from the bytes `before`."""
        return wait_for(lambda: self.grab_rgb(*region) != before, "a change on screen in %r" % (region,), timeout,
                        interval=0.25)

    # --- waiting ---------------------------------------------------------------
    @staticmethod
    def wait_for(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.1):
        return wait_for(predicate, what, timeout, interval)


RED = (207, 34, 42)        # the kit's primary colour: main buttons, the info icon
EMPTY_GRID_ADD_PHOTOS = (465, 515)   # in the main window of a new user


class MainWindowScenario:
    """Base of a scenario on the application's main window: places are (x, y)
    from the window's top-left corner; `log` prints a scenario's line."""

    def __init__(self, session, log):
        self.s = session
        self.log = log
        self.app = None
        self.window = None
        self.origin = (0, 0)
        self.videos = os.path.join(session.home, "Videos", "Framory")

    def open_main_window(self):
        """The fake desktop services, then the application up to its main window, drawn."""
        self.s.start_services()
        self.app = self.s.start_app()
        self.window = self.s.wait_window("^Framory$", START_TIMEOUT)
        x, y, width, height = self.s.window_geometry(self.window)
        self.origin = (x, y)
        self.log("main window %dx%d at %d,%d" % (width, height, x, y))
        # Mapped is not drawn: input before the first frame goes nowhere.
        self.s.wait_pixel(*self.at(EMPTY_GRID_ADD_PHOTOS), RED, "the Add Photos button of the empty grid",
                          timeout=START_TIMEOUT)

    def run_reporting_failure(self, *args):
        """`run(*args)`; on a failure a screenshot and the application log's
        tail, then the failure itself."""
        try:
            self.run(*args)
        except BaseException:
            try:
                self.shot("failure")
            except Exception:
                pass
            if self.app:
                sys.stderr.write("application log tail:\n"
                                 + "\n".join(self.app.log_text().splitlines()[-40:]) + "\n")
            raise

    def at(self, place):
        return self.origin[0] + place[0], self.origin[1] + place[1]

    def click(self, place, button=1):
        self.s.click(*self.at(place), button=button)

    def shot(self, name):
        self.s.move(2, 2)   # the pointer off the picture
        path = self.s.screenshot(name)
        self.log("screenshot " + os.path.relpath(path, self.s.workdir))
        return path

    def other_windows(self):
        """The visible windows besides the main one: an open menu, a file dialog."""
        return [w for w in self.s.visible_windows() if w != self.window]

    def menu(self, title, item):
        self.click(title)
        # The open menu is a window of its own.
        wait_for(self.other_windows, "the menu to open", 30)
        self.click(item)
