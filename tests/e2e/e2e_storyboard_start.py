#!/usr/bin/python3
"""Starts with a hostile stored storyboard, in the real window on a private X
display:
  1. a storyboard file of <Slides> nested 50,000 deep (made here, 450 KB):
     the window opens with an empty storyboard, the file is left as it was,
     a warning names it, and Ctrl+Q saves the empty storyboard to a new file;
  2. a storyboard whose one entry names a folder of 30,000 files: the
     window opens with an empty storyboard (the folder is not walked) and
     Ctrl+Q saves a storyboard without the entry.
Neither start may crash. The time from the start to the mapped window is
printed for each (the Release program's target is 3 s; it is not asserted,
as the program may be the Debug one under the sanitizers).

usage: /usr/bin/python3 e2e_storyboard_start.py [--app PATH/Framory/bin/framory] --workdir DIR
The program is --app, else $FRAMORY_E2E_APP. Screenshots are in DIR/screenshots.
"""
import argparse
import configparser
import glob
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import START_TIMEOUT, E2EError, Session  # noqa: E402

DEPTH = 50000
FOLDER_FILES = 30000


def log(message):
    print(message, flush=True)


class Start:
    def __init__(self, session):
        self.s = session
        self.data = os.path.join(session.home, "data", "framory.app", "Framory", "Framory")
        self.config = os.path.join(session.home, "config", "framory.app", "Framory.conf")
        os.makedirs(self.data, exist_ok=True)
        os.makedirs(os.path.dirname(self.config), exist_ok=True)

    def store(self, name, content):
        """Writes a storyboard file of ours and points the settings at it; returns its path."""
        for old in glob.glob(os.path.join(self.data, "*.xml")):
            os.remove(old)
        path = os.path.join(self.data, name)
        with open(path, "wb") as f:
            f.write(content)
        with open(self.config, "w", encoding="utf-8") as f:
            f.write("[Storyboard]\nslides=%s\n" % path)
        return path

    def stored_key(self):
        settings = configparser.ConfigParser(interpolation=None)
        settings.read(self.config, encoding="utf-8")
        return settings.get("Storyboard", "slides", fallback="")

    def run(self, what):
        """Starts the program, waits for its window and its first frame, quits it with Ctrl+Q."""
        started = time.monotonic()
        app = self.s.start_app(extra_env={"FRAMORY_REPORT_FIRST_FRAME": "1"})
        window = self.s.wait_window("^Framory$", START_TIMEOUT)
        mapped = time.monotonic() - started
        app.wait_log(r"^first frame ", START_TIMEOUT)
        log("   %s: window mapped %.2f s after the start, first frame %.2f s" %
            (what, mapped, time.monotonic() - started))
        app.assert_running()
        self.s.screenshot(what)
        self.s.focus(window)
        self.s.key("ctrl+q")
        code = app.wait_exit(120)
        if code != 0:
            raise E2EError("%s: the program ended with %d" % (what, code))
        return app

    def saved_slides(self):
        path = self.stored_key()
        if not path or not os.path.isfile(path):
            raise E2EError("no storyboard saved (key %r)" % path)
        return [element.get("filePath") for element in ElementTree.parse(path).getroot()]

    def deep_file(self):
        content = b"<Slides>" * (DEPTH + 1) + b"</Slides>" * (DEPTH + 1)
        path = self.store("deep.xml", content)
        app = self.run("deep-storyboard")
        with open(path, "rb") as f:
            if f.read() != content:
                raise E2EError("the damaged storyboard file was changed")
        if self.stored_key() == path:
            raise E2EError("the damaged storyboard file is still the one saved to")
        if self.saved_slides() != []:
            raise E2EError("slides after the damaged file: %r" % self.saved_slides())
        if "deep.xml is damaged" not in app.log_text():
            raise E2EError("no warning names the damaged storyboard file")

    def folder_entry(self):
        folder = os.path.join(self.s.workdir, "thirty-thousand")
        os.makedirs(folder)
        for i in range(FOLDER_FILES):
            os.close(os.open(os.path.join(folder, "f%05d.jpg" % i), os.O_CREAT | os.O_WRONLY, 0o644))
        self.store("folder.xml", b'<Slides><Slide filePath="%s" settings=""/></Slides>' % folder.encode())
        self.run("folder-entry")
        if self.saved_slides() != []:
            raise E2EError("slides after the folder entry: %r" % self.saved_slides())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP"),
                        help="the program, .../Framory/bin/framory (default: $FRAMORY_E2E_APP)")
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    if not args.app or not os.path.isfile(args.app):
        raise E2EError("no program: name it with --app or FRAMORY_E2E_APP (ctest names its build's program)")
    with Session(args.workdir, app=args.app) as session:
        session.set_logical_dpi(96)
        start = Start(session)
        try:
            log("1. a storyboard nested %d deep" % DEPTH)
            start.deep_file()
            log("2. a storyboard entry naming a folder of %d files" % FOLDER_FILES)
            start.folder_entry()
        except E2EError:
            log("   failed; screen at that moment: %s" % session.screenshot("failure"))
            raise
    log("storyboard start: all steps passed")


if __name__ == "__main__":
    main()
