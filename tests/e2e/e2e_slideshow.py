"""A slideshow made end to end by a new user, in the real window.

A fresh home, the application on a private X display (Xvfb with GLX), input
through xdotool only. Eight photos are added through File > Add Photos..., one
is dragged to the front, an mp3 becomes the music; the export settings are
chosen in Tools > Preferences...; Make renders "Holiday ü.mp4" with a pause on
the way, which ffprobe checks. Then a cancelled render, a second file, an
output folder that cannot exist, a photo moved away after it was added, and
quitting during a render.

usage: /usr/bin/python3 e2e_slideshow.py [--app PATH/Framory/bin/framory] --workdir DIR
The program is --app (ctest gives its build's program), else $FRAMORY_E2E_APP;
a missing program or tool fails the run.

The screenshots of the run are in DIR/screenshots. Positions are relative
to the main window, which the application centres on the 1600x1000 screen.
"""
import argparse
import configparser
import glob
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import RED, E2EError, MainWindowScenario, Session, wait_for  # noqa: E402

SAMPLES = "/usr/share/doc/opencv-doc/examples/data"
# Real photos (some with faces) from OpenCV's samples: photo 1 ... photo 8.
SAMPLE_PHOTOS = ["messi5.jpg", "basketball1.png", "baboon.jpg", "fruits.jpg",
                 "building.jpg", "home.jpg", "butterfly.jpg", "starry_night.jpg"]
SLIDE_SECONDS = 6          # the default time of a slide (Effects page)
NAME = "Holiday ü"
ERROR_RED = (252, 70, 30)  # the error icon's circle
RENDER_TIMEOUT = 900       # a 48 s full-HD render of the sanitizer build on two loaded cores, with room
# A file dialog's first opening and listing (it reads the icon theme and the
# MIME database, then the folder) beside renders on two loaded cores.
FILE_DIALOG_TIMEOUT = 180
FILE_LIST = (100, 20, 380, 160)   # the file dialog's list, from the dialog's top-left corner

# Places in the main window (x, y from its top-left corner).
MENU_FILE = (13, 9)
MENU_TOOLS = (119, 9)
ITEM_ADD_PHOTOS = (69, 59)
ITEM_MUSIC = (117, 107)
ITEM_PREFERENCES = (172, 58)
GRID_FIRST = (52, 191)          # the first photo of the grid
GRID_EIGHTH = (495, 384)        # the eighth (second row, third)
GRID_REGION = (30, 90, 800, 300)
PANEL_EXPORT_TAB = (186, 186)
PANEL_FORMAT = (822, 196)
FORMAT_YOUTUBE = (797, 405)
PANEL_QUALITY = (427, 196)
QUALITY_HIGH = (367, 321)
PANEL_ASPECT = (625, 196)
ASPECT_16_9 = (569, 238)
PANEL_NAME = (625, 364)
PANEL_FOLDER = (547, 458)
PANEL_CLOSE = (898, 103)
PANEL_CONTINUE = (867, 634)
PANEL_CONTINUE_FILL = (830, 622)   # a point of the Continue button off its text
RENDER_PAUSE = (576, 659)
RENDER_PAUSE_FILL = (555, 648)
RENDER_CANCEL = (468, 659)
DIALOG_ICON = (297, 304)
DIALOG_FIRST_FILL = (312, 399)    # the dialog's primary (left) button, off its text
DIALOG_FIRST = (330, 412)
DIALOG_LAST_THREE = (683, 412)    # the right one of three
# Where a dialog whose size follows its text (a path of the checkout) lies.
DIALOG_AREA = (150, 200, 800, 400)


def log(message):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), message), flush=True)


class Scenario(MainWindowScenario):
    def __init__(self, session, fixtures):
        super().__init__(session, log)
        self.fixtures = fixtures
        self.grid = None    # the storyboard's picture once it is made: "back to the grid"

    # --- helpers ------------------------------------------------------------
    def grid_picture(self):
        x, y = self.at(GRID_REGION[:2])
        return self.s.settled_picture((x, y) + GRID_REGION[2:])

    def wait_grid(self, picture, what):
        self.s.move(2, 2)   # no hover effects on the photos
        x, y = self.at(GRID_REGION[:2])
        seen = []

        def same():
            now = self.s.grab_rgb(x, y, *GRID_REGION[2:])
            seen[:] = [now]
            return now == picture
        try:
            wait_for(same, what, 60, 0.25)
        except E2EError:
            for name, data in (("expected", picture), ("seen", seen[0])):
                with open(os.path.join(self.s.workdir, "grid-%s.rgb" % name), "wb") as f:
                    f.write(data)
            raise

    def wait_red(self, place, what, colour=RED, timeout=60):
        self.s.wait_pixel(*self.at(place), colour, what, timeout=timeout)

    def find_colour(self, region, colour, tolerance=12):
        """Bounding box (x0, y0, x1, y1 on the screen) of the region's pixels of `colour`, or None."""
        x, y, width, height = region
        data = self.s.grab_rgb(x, y, width, height)
        xs, ys = [], []
        for i in range(0, len(data) - 2, 3):
            if all(abs(data[i + c] - colour[c]) <= tolerance for c in range(3)):
                xs.append(i // 3 % width)
                ys.append(i // 3 // width)
        return (x + min(xs), y + min(ys), x + max(xs), y + max(ys)) if xs else None

    def wait_dialog_with_icon(self, colour, what, timeout=60):
        """Waits for a dialog of a size that follows its text: its icon is found by colour in
        DIALOG_AREA; returns the icon's bounding box."""
        area = (*self.at(DIALOG_AREA[:2]), *DIALOG_AREA[2:])
        found = [None]

        def icon():
            box = self.find_colour(area, colour)
            found[0] = box if box and 20 <= box[2] - box[0] <= 50 and 20 <= box[3] - box[1] <= 50 else None
            return found[0]
        wait_for(icon, what, timeout, interval=0.25)
        return found[0]

    def click_dialog_first(self, icon):
        """Clicks the primary (left) button of the dialog whose icon is at `icon`."""
        button = self.find_colour((icon[0], icon[3], 300, 160), RED)
        if not button:
            raise E2EError("no primary button below the dialog's icon at %r" % (icon,))
        self.s.click((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)

    def settings(self):
        """The settings file the application keeps (QSettings' ini with \\x escapes)."""
        path = os.path.join(self.s.home, "config", "framory.app", "Framory.conf")
        parser = configparser.RawConfigParser(strict=False, interpolation=None)
        parser.optionxform = str
        try:
            with open(path, encoding="utf-8") as f:
                parser.read_string(f.read())
        except (FileNotFoundError, configparser.Error):
            return {}
        unescape = lambda v: re.sub(r"\\x([0-9a-fA-F]{1,4})", lambda m: chr(int(m.group(1), 16)), v)
        return {"%s/%s" % (section, key): unescape(value)
                for section in parser.sections() for key, value in parser.items(section)}

    def wait_setting(self, key, value):
        wait_for(lambda: self.settings().get(key) == value, "setting %s = %r" % (key, value), 30, 0.2)

    def storyboard(self):
        """File names of the slides in the storyboard the application saves as it goes."""
        names = []
        for path in glob.glob(os.path.join(self.s.home, "data", "framory.app", "Framory", "Framory", "*.xml")):
            with open(path, encoding="utf-8") as f:
                names += [os.path.basename(p) for p in re.findall(r'filePath="([^"]*)"', f.read())]
        return names

    def partial_files(self):
        return [n for n in os.listdir(self.videos) if n.startswith(".")] if os.path.isdir(self.videos) else []

    def video_files(self):
        return sorted(n for n in os.listdir(self.videos) if not n.startswith(".")) \
            if os.path.isdir(self.videos) else []

    def describe_other_windows(self):
        """What shows besides the main window: id, name and geometry of each window."""
        seen = []
        for window in self.other_windows():
            try:
                seen.append("%d %r %r" % (window, self.s.window_name(window), self.s.window_geometry(window)))
            except KeyError:   # no geometry: it went meanwhile
                seen.append("%d (gone)" % window)
        return "; ".join(seen) or "none"

    def file_list(self, dialog):
        """The region (x, y, w, h on the screen) of the file dialog's list."""
        x, y, _, _ = self.s.window_geometry(dialog)
        return (x + FILE_LIST[0], y + FILE_LIST[1], *FILE_LIST[2:])

    def wait_dialog(self):
        """The file dialog (a window of its own, larger than a menu), with the keyboard, once its
        list is drawn and still: keys typed before it is ready may go nowhere."""
        def dialog():
            return next((w for w in self.other_windows() if self.s.window_geometry(w)[2] > 500), None)
        try:
            window = wait_for(dialog, "a file dialog", FILE_DIALOG_TIMEOUT)
            self.s.settled_picture(self.file_list(window), FILE_DIALOG_TIMEOUT)
        except E2EError as e:
            raise E2EError("%s; windows besides the main one: %s" % (e, self.describe_other_windows())) from None
        self.s.focus(window)
        return window

    def wait_no_dialog(self, what):
        wait_for(lambda: not self.other_windows(), what, 30)

    def open_export_settings(self):
        before = self.s.pixel(*self.at(PANEL_EXPORT_TAB))
        self.menu(MENU_TOOLS, ITEM_PREFERENCES)
        self.s.wait_for(lambda: self.s.pixel(*self.at(PANEL_EXPORT_TAB)) != before, "the settings panel", 30)
        self.click(PANEL_EXPORT_TAB)

    def choose(self, combo, item, key, value):
        x, y = self.at(item)
        region = (x - 60, y - 10, 120, 20)
        under = self.s.grab_rgb(*region)
        self.click(combo)
        self.s.wait_screen_change(region, under, 30)   # the list is drawn over the panel
        self.click(item)
        self.wait_setting(key, value)

    def type_into(self, field, text):
        self.click(field)
        self.s.key("ctrl+a")
        self.s.type_text(text)
        self.s.key("Tab")   # editing finished: the field writes its value

    def close_panel(self):
        self.click(PANEL_CLOSE)
        self.wait_grid(self.grid, "the grid after closing the settings")

    def make(self):
        """Ctrl+S with "Ask every time" on: the panel opens on Export with Continue, which starts."""
        self.s.focus(self.window)
        self.s.key("ctrl+s")
        self.wait_red(PANEL_CONTINUE_FILL, "Continue in the settings panel")
        self.click(PANEL_CONTINUE)

    def wait_partial(self, what):
        return wait_for(lambda: (self.partial_files() or [None])[0], what, 60)

    # --- the steps ------------------------------------------------------------
    def pick_photos(self, names):
        """File > Add Photos...: the fixtures' `names`, until the storyboard holds them."""
        self.menu(MENU_FILE, ITEM_ADD_PHOTOS)
        file_list = self.file_list(self.wait_dialog())
        first_list = self.s.grab_rgb(*file_list)
        self.s.enter_in_file_dialog(self.fixtures + "/")    # into the folder
        try:
            self.s.wait_screen_change(file_list, first_list, FILE_DIALOG_TIMEOUT)
        except E2EError as e:
            raise E2EError("%s: the list still shows the folder the dialog opened in; windows besides the main "
                           "one: %s" % (e, self.describe_other_windows())) from None
        # The names, quoted, as the dialog takes several; Return opens them.
        self.s.enter_in_file_dialog(" ".join('"%s"' % name for name in names))
        wait_for(lambda: len(self.storyboard()) == len(names), "%d photos in the storyboard" % len(names), 60)

    def add_photos(self):
        log("1. File > Add Photos...: eight photos")
        expected = ["photo %d.jpg" % i for i in range(1, 9)]
        self.pick_photos(expected)
        if self.storyboard() != expected:
            raise E2EError("storyboard order %r, expected %r" % (self.storyboard(), expected))
        self.wait_no_dialog("the file dialog to close")
        self.shot("photos-added")

        log("1. drag the eighth photo to the front")
        start, end = self.at(GRID_EIGHTH), self.at(GRID_FIRST)
        self.s.drag(start[0], start[1], end[0] - 22, end[1], steps=20)
        expected = ["photo 8.jpg"] + ["photo %d.jpg" % i for i in range(1, 8)]
        wait_for(lambda: self.storyboard() == expected, "photo 8 first in the storyboard", 30)

        log("1. File > Change Background Music...: an mp3")
        self.menu(MENU_FILE, ITEM_MUSIC)
        self.wait_dialog()
        self.s.enter_in_file_dialog(os.path.join(self.fixtures, "tune.mp3"))
        self.wait_setting("Music/filePath", os.path.join(self.fixtures, "tune.mp3"))
        self.wait_no_dialog("the music dialog to close")
        self.s.move(2, 2)
        self.grid = self.grid_picture()
        self.shot("storyboard")

    def export_settings(self):
        log("2. Tools > Preferences...: Export")
        self.open_export_settings()
        self.choose(PANEL_FORMAT, FORMAT_YOUTUBE, "Settings/format", "5")
        self.choose(PANEL_QUALITY, QUALITY_HIGH, "Settings/quality", "2")
        self.choose(PANEL_ASPECT, ASPECT_16_9, "Settings/aspect", "1.7777777777777777")
        self.type_into(PANEL_NAME, NAME)
        self.wait_setting("Settings/slideshowName", NAME)
        self.shot("export-settings")
        self.close_panel()

    def first_render(self):
        log("3. Make (Ctrl+S) > Continue")
        self.make()
        partial = self.wait_partial("the render's partial file")
        log("rendering into " + partial)
        self.wait_red(RENDER_PAUSE_FILL, "the Pause button of the render screen")
        # The estimate comes after the first frames: a few MB written.
        path = os.path.join(self.videos, partial)
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 3_000_000, "the render under way",
                 RENDER_TIMEOUT)
        self.shot("render-progress")

        log("4. Pause")
        self.click(RENDER_PAUSE)
        # Paused: the partial file stops growing.
        sizes = []

        def still():
            sizes.append(os.path.getsize(path))
            return len(sizes) > 8 and len(set(sizes[-8:])) == 1
        wait_for(still, "the render to stop writing", 60, 0.25)
        self.shot("render-paused")
        log("4. Resume")
        self.click(RENDER_PAUSE)
        held = sizes[-1]
        wait_for(lambda: not os.path.exists(path) or os.path.getsize(path) > held, "the render to go on", 60)
        target = os.path.join(self.videos, NAME + ".mp4")
        wait_for(lambda: os.path.exists(target), "Holiday ü.mp4", RENDER_TIMEOUT, 0.5)
        self.wait_red(DIALOG_FIRST_FILL, "the Done dialog")
        self.wait_red(DIALOG_ICON, "the Done dialog's info icon")
        self.shot("render-done")
        log("4. Show in Folder")
        self.click(DIALOG_FIRST)
        uri = "file://" + urllib.parse.quote(target)
        wait_for(lambda: any(c.startswith("ShowItems " + uri + " ") for c in self.s.service_calls()),
                 "ShowItems %s at the fake file manager (calls: %r)" % (uri, self.s.service_calls()), 30)
        self.wait_grid(self.grid, "the grid after Show in Folder")
        if self.partial_files():
            raise E2EError("partial files left: %r" % self.partial_files())

    def check_video(self):
        log("5. ffprobe")
        target = os.path.join(self.videos, NAME + ".mp4")
        probe = json.loads(subprocess.run(
            ["ffprobe", "-v", "error", "-show_entries",
             "stream=codec_type,codec_name,width,height,avg_frame_rate:format=duration", "-of", "json", target],
            check=True, capture_output=True, text=True).stdout)
        streams = {s["codec_type"]: s for s in probe["streams"]}
        video, audio = streams.get("video", {}), streams.get("audio", {})
        expected_seconds = 8 * SLIDE_SECONDS
        duration = float(probe["format"]["duration"])
        facts = (video.get("codec_name"), video.get("width"), video.get("height"), video.get("avg_frame_rate"),
                 audio.get("codec_name"))
        log("video %s %sx%s %s fps, audio %s, %.2f s" % (facts + (duration,)))
        if facts != ("h264", 1920, 1080, "25/1", "aac"):
            raise E2EError("unexpected streams %r" % (facts,))
        if abs(duration - expected_seconds) > 0.1:
            raise E2EError("duration %.3f s, the slideshow lasts %d s" % (duration, expected_seconds))
        # The application's own figure for the slideshow agrees.
        self.app.wait_log(r"video duration: %d\b" % (expected_seconds * 1000), 5)
        decode = subprocess.run(["ffmpeg", "-v", "error", "-i", target, "-f", "null", "-"],
                                capture_output=True, text=True)
        if decode.returncode != 0 or decode.stderr.strip():
            raise E2EError("ffmpeg found errors decoding the file:\n" + decode.stderr[:2000])
        # The music is in it: the sine of tune.mp3, not silence.
        volume = subprocess.run(["ffmpeg", "-v", "info", "-i", target, "-map", "0:a", "-af", "volumedetect",
                                 "-f", "null", "-"], capture_output=True, text=True).stderr
        peak = re.search(r"max_volume: (-?[\d.]+) dB", volume)
        if not peak or float(peak.group(1)) < -30:
            raise E2EError("the audio track is silent: %s" % (peak.group(0) if peak else volume[-500:]))

    def cancel_then_second_file(self):
        log("6. Make again, then Cancel")
        self.make()
        second = NAME + " (2).mp4"
        partial = self.wait_partial("the second render's partial file")
        if not partial.startswith("." + second):
            raise E2EError("the second render writes %r" % partial)
        self.wait_red(RENDER_PAUSE_FILL, "the render screen")
        self.click(RENDER_CANCEL)
        self.wait_grid(self.grid, "the grid after Cancel")
        wait_for(lambda: not self.partial_files(), "the partial file to go after Cancel", 30)
        if self.video_files() != [NAME + ".mp4"]:
            raise E2EError("after Cancel the folder holds %r" % self.video_files())
        self.shot("cancelled")

        log("6. a third Make: %s" % second)
        self.make()
        wait_for(lambda: os.path.exists(os.path.join(self.videos, second)), second, RENDER_TIMEOUT, 0.5)
        self.wait_red(DIALOG_FIRST_FILL, "the Done dialog")
        self.click(DIALOG_LAST_THREE)   # Close
        self.wait_grid(self.grid, "the grid after Close")
        if self.video_files() != sorted([NAME + ".mp4", second]) or self.partial_files():
            raise E2EError("the folder holds %r" % os.listdir(self.videos))

    def output_folder_under_a_file(self):
        log("7. an output folder under a file")
        blocker = os.path.join(self.s.home, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("a file where a folder would be\n")
        folder = os.path.join(blocker, "Slideshows")
        self.open_export_settings()
        self.type_into(PANEL_FOLDER, folder)
        self.wait_setting("Settings/outputFolder", folder)
        self.close_panel()
        self.make()
        self.wait_red(DIALOG_ICON, "the error dialog's icon", ERROR_RED)
        self.shot("error-output-file")
        # Report Problem hands the dialog's text to the mail program (a support address is set).
        self.click(DIALOG_FIRST)
        wait_for(lambda: any(o.startswith("mailto:") for o in self.s.opened()), "the problem report mail", 30)
        mail = urllib.parse.unquote([o for o in self.s.opened() if o.startswith("mailto:")][-1])
        for text in ("Can't create the output file. Please check the preferences.",
                     "Slideshow creation failed"):
            if text not in mail:
                raise E2EError("the problem report lacks %r: %s" % (text, mail[:500]))
        self.wait_grid(self.grid, "the grid after the error")
        self.app.assert_running()
        if os.path.exists(folder):
            raise E2EError("%s was made" % folder)

    def missing_photo(self):
        log("8. a photo moved away after it was added")
        photo = os.path.join(self.fixtures, "photo 3.jpg")
        os.rename(photo, photo + ".away")
        self.make()
        # The dialog's size follows the photo's path, so its places are found by colour.
        icon = self.wait_dialog_with_icon(ERROR_RED, "the error dialog's icon")
        self.shot("error-missing-photo")
        self.click_dialog_first(icon)   # Report Problem: the mail carries the dialog's text
        text = "Can't read the photo %s." % photo
        wait_for(lambda: any(text in urllib.parse.unquote(o) for o in self.s.opened()), "a mail naming the photo", 30)
        # The grid marks the photo's tile; nothing was rendered.
        self.s.move(2, 2)   # the pointer would be part of the picture
        marked = self.grid_picture()
        if marked == self.grid:
            raise E2EError("the grid does not mark the missing photo")
        self.shot("missing-photo-marked")
        if self.partial_files() or len(self.video_files()) != 2:
            raise E2EError("after the missing photo the folder holds %r" % os.listdir(self.videos))
        os.rename(photo + ".away", photo)
        self.grid = marked   # the mark stays until the next Make looks again

    def quit_during_render(self):
        log("9. quit during a render")
        self.open_export_settings()
        self.type_into(PANEL_FOLDER, self.videos)
        self.wait_setting("Settings/outputFolder", self.videos)
        self.close_panel()
        self.make()
        self.wait_partial("the last render's partial file")
        self.wait_red(RENDER_PAUSE_FILL, "the render screen")
        self.s.focus(self.window)
        self.s.key("ctrl+q")
        self.wait_red(DIALOG_ICON, "the quit question's icon")
        self.shot("quit-question")
        self.click(DIALOG_FIRST)    # Quit
        code = self.app.wait_exit(120)
        if code != 0:
            raise E2EError("the application ended with %d" % code)
        if self.partial_files() or len(self.video_files()) != 2:
            raise E2EError("after quitting the folder holds %r" % os.listdir(self.videos))

    def run(self):
        self.open_main_window()
        self.add_photos()
        self.export_settings()
        self.first_render()
        self.check_video()
        self.cancel_then_second_file()
        self.output_folder_under_a_file()
        self.missing_photo()
        self.quit_during_render()
        self.app.assert_no_qml_warnings()


def make_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    for number, sample in enumerate(SAMPLE_PHOTOS, 1):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(SAMPLES, sample), "-q:v", "3",
                        os.path.join(folder, "photo %d.jpg" % number)], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=30",
                    "-c:a", "libmp3lame", "-b:a", "128k", os.path.join(folder, "tune.mp3")], check=True)


def prepare_session(session):
    """The photos and music of the scenario, and a links file whose support
    address the problem reports go to; returns the fixtures' folder."""
    fixtures = os.path.join(session.workdir, "fixtures")
    make_fixtures(fixtures)
    links = os.path.join(session.workdir, "links.ini")
    with open(links, "w") as f:
        f.write("[Mail]\nsupport=support@example.invalid\n")
    session.env["FRAMORY_LINKS_FILE"] = links
    return fixtures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP", ""),
                        help="the program, .../Framory/bin/framory (default: $FRAMORY_E2E_APP)")
    parser.add_argument("--workdir", required=True, help="a folder of this run (screenshots, logs, home)")
    arguments = parser.parse_args()
    if not os.access(arguments.app, os.X_OK):
        sys.exit("no program at %r: give --app or FRAMORY_E2E_APP" % arguments.app)
    started = time.monotonic()
    session = Session(arguments.workdir, app=os.path.abspath(arguments.app))
    with session:
        fixtures = prepare_session(session)
        scenario = Scenario(session, fixtures)
        scenario.run_reporting_failure()
    log("passed in %.0f s; screenshots in %s" % (time.monotonic() - started, session.screenshots))


if __name__ == "__main__":
    main()
