#!/usr/bin/python3
"""A whole update, in the real window on a private X display:
  1. the built application folder is copied as the installed application and
     again as Framory.app with Resources/version bumped; the release is packed
     with 7z, and an appcast for "linux-64" names it with its MD5; nginx on
     loopback serves both;
  2. the installed application starts with FRAMORY_LINKS_FILE pointing its
     download address at nginx; about 10 s later its silent check offers the
     release; Return accepts; after "extract completed", Return on "Install and
     Relaunch";
  3. the application exits, the installer window shows "Installing...", and the
     application comes back from the installed path (/proc/<pid>/exe) with
     `--suupdated=true`, the new version in its log and version file, the
     installed tree equal to the release's;
  4. its own check gets an appcast of 100,000 nested elements: it shows the
     failure box and keeps running. The relaunched application is ended by
     its pid.
Screenshots at each step; the time from "Install and Relaunch" to the
relaunched process is printed.

usage: /usr/bin/python3 e2e_update.py [--app PATH/Framory/bin/framory] --workdir DIR
The program is --app, else $FRAMORY_E2E_APP.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import (START_TIMEOUT, E2EError, Session, assert_same_tree, end_process, processes_of, start_nginx,  # noqa: E402
                    wait_for)

PROGRAM = "framory"
FEED_PATH = "/app/appcast/framory.xml"
ARCHIVE_PATH = "/app/appcast/Framory-update.7z"


def command_line(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read().split(b"\0")[:-1]


def log(message):
    print(message, flush=True)


def copy_tree(source, target):
    """A copy of hard links: the installer copies and renames, it never writes a file in place."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    subprocess.run(["cp", "-al", source, target], check=True)


def read_version(app_dir):
    with open(os.path.join(app_dir, "Resources", "version")) as f:
        return f.read().strip()


def bumped(version):
    """The next patch release: the offer names versions by their first three numbers."""
    numbers = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))
    numbers[2] += 1
    return ".".join(str(n) for n in numbers)


class Release:
    """The installed copy, the release folder, its archive and the appcast on nginx."""

    def __init__(self, app_dir, workdir):
        self.installed = os.path.join(workdir, "installed", "Framory Update")
        self.release = os.path.join(workdir, "release", "Framory.app")
        copy_tree(app_dir, self.installed)
        copy_tree(app_dir, self.release)
        self.old_version = read_version(app_dir)
        self.new_version = bumped(self.old_version)
        version_file = os.path.join(self.release, "Resources", "version")
        os.unlink(version_file)
        with open(version_file, "w") as f:
            f.write(self.new_version + "\n")

        site = os.path.join(workdir, "site")
        archive = site + ARCHIVE_PATH
        os.makedirs(os.path.dirname(archive))
        subprocess.run(["7z", "a", "-t7z", "-snl", "-mx=1", archive, "Framory.app"], check=True,
                       cwd=os.path.dirname(self.release), stdout=subprocess.DEVNULL)
        with open(archive, "rb") as f:
            md5 = hashlib.md5(f.read()).hexdigest()
        self.server = start_nginx(site, os.path.join(workdir, "nginx"))
        with open(site + FEED_PATH, "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n'
                    '<rss version="2.0" xmlns:sparkle="urn:framory:appcast"><channel><title>Framory</title>'
                    '<item><title>Framory %s</title><sparkle:version>%s</sparkle:version>'
                    '<description><![CDATA[<p>Faster previews and smoother pan and zoom.</p>]]></description>'
                    '<enclosure sparkle:os="linux-64" sparkle:urlLzma="%s" sparkle:md5Lzma="%s"/>'
                    '</item></channel></rss>\n'
                    % (self.new_version, self.new_version, self.server.url(ARCHIVE_PATH), md5))
        self.links = os.path.join(workdir, "links.ini")
        with open(self.links, "w") as f:
            f.write("[Addresses]\ndownload=%s\n" % self.server.url(""))

    def serve_deep_feed(self):
        """An appcast nested 100,000 levels deep (700 KB, under the reader's 1 MiB bound)."""
        with open(os.path.join(self.server.root, FEED_PATH.lstrip("/")), "w") as f:
            f.write("<rss><channel>" + "<x>" * 100000 + "</x>" * 100000 + "</channel></rss>\n")

    def feed_requests(self):
        return [line for line in self.server.requests() if line.startswith("GET " + FEED_PATH + " ")]


def run(app_dir, workdir):
    if os.path.isdir(workdir):
        shutil.rmtree(workdir)
    release = Release(app_dir, workdir)
    program = os.path.join(release.installed, "bin", PROGRAM)
    try:
        with Session(os.path.join(workdir, "session")) as s:
            app = s.start_app(program=program, extra_env={"FRAMORY_LINKS_FILE": release.links})
            s.wait_window("^Framory$", START_TIMEOUT)
            log("1. %s %s started from %s" % (PROGRAM, release.old_version, release.installed))

            # The silent check comes 10 s after the start, behind the first
            # frames, which software GL draws slowly on a loaded machine.
            offered = s.wait_window("^Software Update$", timeout=START_TIMEOUT)
            wait_for(lambda: release.feed_requests(), "the appcast request")
            s.screenshot("offer")
            log("2. the silent check offers %s" % release.new_version)
            s.focus(offered)
            s.key("Return")
            app.wait_log(r"extract completed", timeout=300)
            # nginx logs a request just after answering it: give the line a moment.
            wait_for(lambda: any(line.startswith("GET " + ARCHIVE_PATH + " 200") for line in release.server.requests()),
                     "the archive's request in the server's log", 10)
            time.sleep(0.5)   # the queued "Ready to Install" state
            s.screenshot("ready")
            log("3. downloaded and extracted; Install and Relaunch")
            ready = s.wait_window("^Software Update$")
            s.focus(ready)
            s.key("Return")
            pressed = time.monotonic()
            # What the relaunched application's check will read.
            release.serve_deep_feed()
            # The installer's window may come and go before the old program has
            # finished ending (a sanitizer build takes seconds to exit): it is
            # awaited first, told from the old one by its id.
            wait_for(lambda: [w for w in s.find_windows("^Software Update$") if w != ready],
                     "the installer's window", 120)
            s.screenshot("installing")
            if app.wait_exit(120) != 0:
                raise E2EError("the application ended with %s" % app.process.returncode)
            pids = wait_for(lambda: processes_of(program), "the relaunched application", 300)
            log("4. relaunched %.1f s after Install and Relaunch" % (time.monotonic() - pressed))
            pid = pids[0]
            try:
                # A process caught in the middle of its exec already names the
                # new program but has no arguments yet: wait for them.
                arguments = wait_for(lambda: command_line(pid), "the relaunched command line", 30)
                if arguments != [program.encode(), b"--suupdated=true"]:
                    raise E2EError("the relaunched command line is %r" % arguments)
                window = s.wait_window("^Framory$", START_TIMEOUT)
                x, y, width, height = s.window_geometry(window)
                wait_for(lambda: s.pixel(x + width // 2, y + height // 2) != (0, 0, 0), "the window drawn", 120)
                s.settled_picture((x, y, width, height))
                wait_for(lambda: "appVersion=" + release.new_version in app.log_text(),
                         "the new version in the log", 120)
                if read_version(release.installed) != release.new_version:
                    raise E2EError("the installed version file says %s" % read_version(release.installed))
                s.screenshot("relaunched")
                log("5. the relaunched application runs %s" % release.new_version)
                # Its own silent check, 10 s after its start, reads the deep
                # appcast: refused unparsed, with the failure box.
                wait_for(lambda: len(release.feed_requests()) >= 2, "the relaunched application's check", 60)
                failure = s.wait_window("^Software Update$", 60)
                s.screenshot("deep-appcast")
                if "can't read xml data" not in app.log_text():
                    raise E2EError("the deep appcast was not refused as unreadable")
                s.focus(failure)
                s.key("Escape")
                wait_for(lambda: not s.find_windows("^Software Update$"), "the failure box closed", 30)
                if not processes_of(program) or s.pixel(x + width // 2, y + height // 2) == (0, 0, 0):
                    raise E2EError("the application did not survive the deep appcast")
                log("6. a 100,000-level appcast shows the failure box; the application keeps running")
            finally:
                end_process(pid)
            assert_same_tree(release.installed, release.release)
            parent, name = os.path.split(release.installed)
            left = [n for n in os.listdir(parent) if n.startswith("." + name + ".update-")]
            if left:
                raise E2EError("siblings left: %r" % left)
    finally:
        release.server.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP"))
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    if not args.app or not os.path.isfile(args.app):
        raise E2EError("no program: give --app or FRAMORY_E2E_APP (%r)" % args.app)
    app_dir = os.path.dirname(os.path.dirname(os.path.realpath(args.app)))
    started = time.monotonic()
    run(app_dir, os.path.abspath(args.workdir))
    log("update scenario passed in %.0f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
