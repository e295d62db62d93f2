#!/usr/bin/python3
"""The main window and its storyboard grid, used as a user does.

A fresh home, the application on a private X display (Xvfb with GLX), input
through xdotool only:
  1. the empty window: title, minimum size, the placeholder and the toolbar
     minimized to its plus button;
  2. File > Add Photos... (Ctrl+O): six photos typed into the Qt file dialog
     (EXIF orientations 1, 6, 3 and 8, one name with "é") become six upright
     tiles;
  3. tile 1 dragged onto cell 3 reorders the storyboard file;
  4. the tile menu's Rotate Clockwise, then Ctrl+Shift+G, turn tile 1; Delete
     removes the current tile, 2;
  5. the toolbar's "Browse..." chooses the music;
  6. Ctrl+Q and a restart: the same storyboard (tile 1 still upside down),
     music, window size and place.

usage: /usr/bin/python3 e2e_main_window.py --app PATH/Framory/bin/framory --workdir DIR

The screenshots are in DIR/screenshots. Positions are relative to the main
window's top-left corner.
"""
import argparse
import configparser
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import START_TIMEOUT, E2EError, Session, wait_for  # noqa: E402

# Each photo: file name, EXIF orientation, colour of its upper half once
# shown upright (the lower half is dark grey).
PHOTOS = [
    ("p1.jpg", 1, (220, 40, 40)),
    ("p2 turned.jpg", 6, (40, 180, 40)),
    ("p3.jpg", 3, (40, 60, 220)),
    ("café 4.jpg", 1, (230, 200, 30)),
    ("p5 turned.jpg", 8, (200, 40, 200)),
    ("p6.jpg", 1, (30, 200, 210)),
]
DARK = (50, 50, 50)
MUSIC = "Morning Tune.mp3"

# Places in the window (x, y from its top-left corner), for the 1000 x 680
# window the application opens with.
TILE_SIZE = 168
GRID_ORIGIN = (23, 101)            # top-left of the first tile
GRID_STEP = 184
BROWSE_MUSIC = (560, 51)           # the toolbar's "Browse..." (or the music name)


def log(message):
    print(message, flush=True)


def make_fixtures(folder):
    """Six JPEGs whose pixels need their EXIF orientation to stand upright, and an mp3."""
    from PIL import Image, ImageOps
    # Stored pixels for each orientation: the upright picture turned back.
    undo = {1: None, 3: Image.Transpose.ROTATE_180, 6: Image.Transpose.ROTATE_90,
            8: Image.Transpose.ROTATE_270}
    os.makedirs(folder, exist_ok=True)
    for name, orientation, colour in PHOTOS:
        upright = Image.new("RGB", (640, 480), DARK)
        upright.paste(colour, (0, 0, 640, 240))
        stored = upright.transpose(undo[orientation]) if undo[orientation] else upright
        exif = Image.Exif()
        exif[0x0112] = orientation
        path = os.path.join(folder, name)
        stored.save(path, quality=95, exif=exif.tobytes())
        shown = ImageOps.exif_transpose(Image.open(path))
        if shown.size != (640, 480) or not Scenario.near(shown.getpixel((320, 100)), colour):
            raise E2EError("fixture %s does not stand upright through its orientation" % name)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                    os.path.join(folder, MUSIC)], check=True)


class Scenario:
    def __init__(self, session, fixtures):
        self.s = session
        self.fixtures = fixtures
        self.app = None
        self.window = None
        self.origin = (0, 0)

    # --- helpers ---------------------------------------------------------------
    def at(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def click(self, point, button=1):
        self.s.click(*self.at(point), button=button)

    def tile_centre(self, index):
        column, row = index % 5, index // 5
        return (GRID_ORIGIN[0] + column * GRID_STEP + TILE_SIZE // 2,
                GRID_ORIGIN[1] + row * GRID_STEP + TILE_SIZE // 2)

    def start(self):
        self.app = self.s.start_app(extra_env={"FRAMORY_REPORT_FIRST_FRAME": "1"})
        self.window = self.s.wait_window("^Framory$", START_TIMEOUT)
        # Mapped is not drawn: under load the first frame comes well after the
        # window, and keys or clicks before it go nowhere.
        self.app.wait_log(r"^first frame ", START_TIMEOUT)
        x, y, _, _ = self.s.window_geometry(self.window)
        self.origin = (x, y)
        self.s.focus(self.window)

    def storyboard_file(self):
        files = glob.glob(os.path.join(self.s.home, "data", "framory.app", "Framory", "Framory", "*.xml"))
        return files[0] if len(files) == 1 else None

    def slides(self):
        """The photo file names of the storyboard file, in its order (None while unreadable)."""
        path = self.storyboard_file()
        if not path:
            return None
        try:
            root = ElementTree.parse(path).getroot()
        except (ElementTree.ParseError, FileNotFoundError):
            return None
        names = []
        for element in root.iter():
            for value in element.attrib.values():
                if value.lower().endswith(".jpg"):
                    names.append(os.path.basename(value))
        return names

    def wait_slides(self, expected, what):
        wait_for(lambda: self.slides() == expected, "%s: storyboard %r (now %r)" % (what, expected, self.slides()),
                 timeout=120)

    def tile_pixels(self, index):
        """RGB of the points a quarter in from the top, bottom, left and right of a tile."""
        x, y = self.at(self.tile_centre(index))
        quarter = TILE_SIZE // 4
        points = {"top": (x, y - quarter), "bottom": (x, y + quarter), "left": (x - quarter, y),
                  "right": (x + quarter, y)}
        return {side: tuple(self.s.grab_rgb(px, py, 1, 1)) for side, (px, py) in points.items()}

    @staticmethod
    def near(rgb, colour, tolerance=40):
        return all(abs(a - b) <= tolerance for a, b in zip(rgb, colour))

    def dialog_windows(self):
        """Visible windows of the application other than the main window (the Qt dialogs take its name)."""
        return [w for w in self.s.find_windows("^Framory$") if w != self.window]

    def choose_in_file_dialog(self, *entries):
        """Types each entry into the open file dialog's name field and presses Return: a folder
        first moves there, the last entry (names or a path) is accepted and closes the dialog."""
        dialog = wait_for(lambda: (self.dialog_windows() or [None])[0], "the file dialog", timeout=60)
        self.s.focus(dialog)
        for entry in entries:
            self.s.enter_in_file_dialog(entry)
        wait_for(lambda: not self.dialog_windows(), "the file dialog to close", timeout=60)

    # --- the steps ---------------------------------------------------------------
    def empty_window(self):
        info = subprocess.run(["xwininfo", "-id", str(self.window)], env=self.s.env, capture_output=True,
                              text=True, check=True).stdout
        hints = subprocess.run(["xprop", "-id", str(self.window), "WM_NORMAL_HINTS"], env=self.s.env,
                               capture_output=True, text=True, check=True).stdout
        if '"Framory"' not in info:
            raise E2EError("window title: %s" % info)
        if "minimum size: 950 by 640" not in hints:
            raise E2EError("minimum size: %s" % hints)
        self.s.screenshot("empty")
        return info

    def add_photos(self):
        self.s.key("ctrl+o")
        names = " ".join('"%s"' % name for name, _, _ in PHOTOS)
        self.choose_in_file_dialog(self.fixtures + "/", names)
        wait_for(lambda: self.slides() is not None and len(self.slides()) == 6, "six slides in the storyboard",
                 timeout=120)
        order = self.slides()
        for index, name in enumerate(order):
            self.wait_tile(index, name, "top", "added")
        self.s.screenshot("six-tiles")
        return order

    def drag_first_to_third(self, order):
        self.s.drag(*self.at(self.tile_centre(0)), *self.at(self.tile_centre(2)), steps=20)
        expected = order[1:3] + order[:1] + order[3:]
        self.wait_slides(expected, "drag")
        self.s.screenshot("dragged")
        return expected

    def wait_tile(self, index, name, side, what):
        """Waits until the tile shows the photo's coloured half on that side."""
        colours = {photo: colour for photo, _, colour in PHOTOS}
        opposite = {"top": "bottom", "bottom": "top", "left": "right", "right": "left"}[side]

        def shown():
            pixels = self.tile_pixels(index)
            return self.near(pixels[side], colours[name]) and self.near(pixels[opposite], DARK)
        wait_for(shown, "%s: tile %d (%s) coloured at its %s, now %r" % (what, index + 1, name, side,
                                                                        self.tile_pixels(index)),
                 timeout=120, interval=0.3)

    def rotate_and_delete(self, order):
        first = self.tile_centre(0)
        # The menu is made on its first opening: wait until it covers the gap
        # below the first tile (right of the click) before the screenshot.
        gap = (*self.at((first[0] + 20, GRID_ORIGIN[1] + TILE_SIZE + 5)), 60, 8)
        before = self.s.grab_rgb(*gap)
        self.click(first, button=3)
        self.s.wait_screen_change(gap, before)
        self.s.screenshot("tile-menu")
        self.s.key("Down", "Return")            # the menu's first entry: Rotate Clockwise
        self.wait_tile(0, order[0], "right", "Rotate Clockwise")
        self.s.key("ctrl+shift+g")               # tile 1 is the current one since the right click
        self.wait_tile(0, order[0], "bottom", "Ctrl+Shift+G")
        self.s.screenshot("rotated")
        self.click(self.tile_centre(1))
        self.s.key("Delete")
        expected = order[:1] + order[2:]
        self.wait_slides(expected, "Delete")
        self.s.screenshot("deleted")
        return expected

    def choose_music(self):
        toolbar = (*self.at((300, 35)), 400, 32)
        before = self.s.grab_rgb(*toolbar)
        self.click(BROWSE_MUSIC)
        self.choose_in_file_dialog(os.path.join(self.fixtures, MUSIC))
        self.s.wait_screen_change(toolbar, before)
        self.s.screenshot("music")

    def music_setting(self):
        settings = configparser.ConfigParser(interpolation=None)
        settings.read(os.path.join(self.s.home, "config", "framory.app", "Framory.conf"), encoding="utf-8")
        return settings.get("Music", "filePath", fallback="")

    def restart(self, order, geometry):
        self.s.key("ctrl+q")
        code = self.app.wait_exit(120)
        if code != 0:
            raise E2EError("the application ended with %d" % code)
        if self.music_setting() != os.path.join(self.fixtures, MUSIC):
            raise E2EError("music stored: %r" % self.music_setting())
        self.start()
        if self.s.window_geometry(self.window) != geometry:
            raise E2EError("window moved: %r, was %r" % (self.s.window_geometry(self.window), geometry))
        self.wait_tile(0, order[0], "bottom", "restart (turned twice)")
        for index, name in enumerate(order[1:], start=1):
            self.wait_tile(index, name, "top", "restart")
        if self.slides() != order:
            raise E2EError("storyboard after the restart: %r" % self.slides())
        self.s.screenshot("restarted")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    with Session(args.workdir, app=args.app) as session:
        session.set_logical_dpi(96)
        fixtures = os.path.join(session.workdir, "photos")
        make_fixtures(fixtures)
        scenario = Scenario(session, fixtures)
        try:
            scenario.start()
            log("1. empty window")
            scenario.empty_window()
            log("2. add photos")
            order = scenario.add_photos()
            log("   order %r" % order)
            log("3. drag")
            order = scenario.drag_first_to_third(order)
            log("4. rotate and delete")
            order = scenario.rotate_and_delete(order)
            log("5. music")
            scenario.choose_music()
            geometry = session.window_geometry(scenario.window)
            log("6. restart")
            scenario.restart(order, geometry)
            scenario.app.assert_no_qml_warnings()
            session.key("ctrl+q")
            scenario.app.wait_exit(120)
        except E2EError:
            log("   failed; screen at that moment: %s" % session.screenshot("failure"))
            raise
    log("main window: all steps passed")


if __name__ == "__main__":
    main()
