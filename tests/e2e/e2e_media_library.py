"""The program without its media library, in the real window.

The program links neither FFmpeg nor OpenCV, nor PortAudio, Qt Multimedia,
libarchive or minizip (ldd of the program); they come with the libraries it
loads the first time it needs them: the media library
(lib/liborvane_media.so), the sound library and the extractor library. In a
copy of the application folder whose three libraries are renamed away, the
main window opens, two photos are added, and Make ends in
the error dialog that names the media library (its problem report carries the
text), with the log line that says why; the program keeps running and quits
normally.

usage: /usr/bin/python3 e2e_media_library.py [--app PATH/Framory/bin/framory] --workdir DIR
The program is --app, else $FRAMORY_E2E_APP (./test.sh names the Release
program there). Screenshots are in DIR/screenshots.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import E2EError, Session, wait_for  # noqa: E402
from e2e_slideshow import ERROR_RED, Scenario, prepare_session  # noqa: E402

MEDIA_LIBRARY = "liborvane_media.so"
ON_DEMAND_LIBRARIES = (MEDIA_LIBRARY, "liborvane_sound.so", "liborvane_extractors.so")
LINKED_ONLY_ON_DEMAND = re.compile(r"^\s*(libavcodec|libavformat|libswscale|libopencv_|libportaudio|libQt5Multimedia"
                                   r"|libarchive|libminizip)")
DIALOG_TEXT = "Can't load the media library of Framory, so no video can be made. Please reinstall Framory."


def log(message):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), message), flush=True)


def check_link_closure(program):
    listed = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    linked = [line.strip() for line in listed.splitlines() if LINKED_ONLY_ON_DEMAND.match(line)]
    if linked:
        raise E2EError("the program links %r" % linked)
    log("ldd: %d libraries, none of those loaded on demand" % len(listed.splitlines()))


def copy_without_on_demand_libraries(program, workdir):
    """A copy (hard links) of the program's application folder, the libraries it loads on demand renamed away."""
    source = os.path.dirname(os.path.dirname(os.path.abspath(program)))
    target = os.path.join(workdir, "Framory")
    shutil.rmtree(target, ignore_errors=True)
    subprocess.run(["cp", "-al", source, target], check=True)
    for name in ON_DEMAND_LIBRARIES:
        library = os.path.join(target, "lib", name)
        if not os.path.exists(library):
            raise E2EError("no %s in %s" % (name, source))
        os.rename(library, library + ".away")
    return os.path.join(target, "bin", os.path.basename(program))


class MissingLibraryScenario(Scenario):
    def add_two_photos(self):
        log("File > Add Photos...: two photos")
        self.pick_photos(["photo 1.jpg", "photo 2.jpg"])
        self.wait_no_dialog("the file dialog to close")
        self.shot("photos-added")

    def make_fails(self):
        log("Make (Ctrl+S) > Continue: the media library is missing")
        self.make()
        icon = self.wait_dialog_with_icon(ERROR_RED, "the error dialog's icon")
        self.shot("error-media-library")
        self.click_dialog_first(icon)   # Report Problem: the mail carries the dialog's text
        wait_for(lambda: any(DIALOG_TEXT in urllib.parse.unquote(o) for o in self.s.opened()),
                 "a problem report with the media library's error", 30)
        self.app.wait_log(r"cannot load the media library: .*%s" % re.escape(MEDIA_LIBRARY))
        if self.video_files() or self.partial_files():
            raise E2EError("a file was made: %r" % os.listdir(self.videos))
        self.app.assert_running()

    def quit(self):
        self.s.focus(self.window)
        self.s.key("ctrl+q")
        code = self.app.wait_exit(120)
        if code != 0:
            raise E2EError("the application ended with %d" % code)

    def run(self):
        self.open_main_window()
        self.add_two_photos()
        self.make_fails()
        self.quit()
        self.app.assert_no_qml_warnings()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP", ""))
    parser.add_argument("--workdir", required=True)
    arguments = parser.parse_args()
    if not os.access(arguments.app, os.X_OK):
        sys.exit("no program at %s: ./run.sh --build-only builds it (./test.sh does)" % arguments.app)
    check_link_closure(arguments.app)
    session = Session(arguments.workdir)
    with session:
        session.app_path = copy_without_on_demand_libraries(arguments.app, session.workdir)
        fixtures = prepare_session(session)
        scenario = MissingLibraryScenario(session, fixtures)
        scenario.run_reporting_failure()
    log("passed; screenshots in %s" % session.screenshots)


if __name__ == "__main__":
    main()
