"""Photos of a photo-service source added to a slideshow, in the real window.

A fresh home, the application on a private X display (Xvfb with GLX), input
through xdotool only. The fake photo service of tests/support (a CONNECT
proxy on loopback that plays the service over TLS with a CA made for this
run) serves the source "harbour_views" with six photos; the application
reaches it through its links file ([PhotoService]) and trusts the CA through
SSL_CERT_FILE. File > Add Photos from Instagram... opens the page, the name
is typed, the photos arrive; three are picked with a click and a shift-click
and added; Make renders them, which ffprobe checks. An unknown name shows
its error; Ctrl+Q ends the program with 0 and no QML warning.

usage: /usr/bin/python3 e2e_photo_library.py [--app PATH/Framory/bin/framory] --workdir DIR
The program is --app (ctest gives its build's program), else $FRAMORY_E2E_APP.

The screenshots of the run are in DIR/screenshots. Positions are relative
to the main window, which the application centres on the 1600x1000 screen.
"""
import argparse
import glob
import json
import os
import re
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2elib import RED, E2EError, MainWindowScenario, Session, wait_for  # noqa: E402

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "peers")
SAMPLES = "/usr/share/doc/opencv-doc/examples/data"
SAMPLE_PHOTOS = ["messi5.jpg", "baboon.jpg", "fruits.jpg", "building.jpg", "home.jpg", "butterfly.jpg"]
SERVICE_NAMES = "DNS:svc.test,DNS:www.svc.test,DNS:i.svc.test,DNS:*.svc.test"
SLIDE_SECONDS = 6
RENDER_TIMEOUT = 900

# Places in the main window (x, y from its top-left corner).
MENU_FILE = (13, 9)
ITEM_FROM_SERVICE = (100, 83)     # File > Add Photos from Instagram...
SEARCH_BOX = (400, 57)
DOWNLOAD_FILL = (936, 43)         # the Download button, off its text
DOWNLOAD_DISABLED = (236, 167, 170)
TOOLBAR = (0, 20, 1040, 66)       # x, y, width, height of the page's toolbar
ERROR_RED = (252, 70, 30)
ERROR_ICON = (954, 53)            # where the error icon of a failed source sits
TILE_STEP = 184                   # a tile and the space after it
FIRST_TILE = (107, 142)           # the middle of the grid's first tile
ADD_PHOTOS_FILL = (500, 640)      # a point of the floating Add Photos button off its text
PANEL_CONTINUE = (867, 634)
PANEL_CONTINUE_FILL = (830, 622)
DIALOG_FIRST_FILL = (312, 399)
DIALOG_CLOSE = (683, 412)
MAKE_FILL = (425, 649)            # the grid's Make Slideshow button, off its text         # the right one of the Done dialog's three buttons


def log(message):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), message), flush=True)


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, capture_output=True)


def make_certificates(folder):
    """A CA of this run and the service's leaf for the svc.test family."""
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "2", "-keyout", path("ca.key"),
            "-out", path("ca.pem"), "-subj", "/CN=Framory e2e ca", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    with open(path("service.ext"), "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n" % SERVICE_NAMES)
    openssl("req", "-new", "-newkey", "rsa:2048", "-sha256", "-nodes", "-keyout", path("service.key"), "-out",
            path("service.csr"), "-subj", "/CN=service")
    openssl("x509", "-req", "-in", path("service.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-CAcreateserial", "-days", "2", "-sha256", "-extfile", path("service.ext"), "-out", path("service.pem"))
    return path("ca.pem"), path("service.pem"), path("service.key")


class FakeService:
    """tests/support/peers/fake_photo_service.py on a free loopback port, ended by its pid."""

    def __init__(self, folder, certificate, key, routes):
        self.folder = folder
        self.routes_path = os.path.join(folder, "routes.json")
        self.log_path = os.path.join(folder, "requests.jsonl")
        with open(self.routes_path, "w") as f:
            json.dump({"generation": 1, "routes": routes}, f)
        open(self.log_path, "w").close()
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(PEERS, "fake_photo_service.py"), str(self.port), certificate, key,
             self.routes_path, self.log_path],
            stdin=subprocess.DEVNULL, stdout=open(os.path.join(folder, "fake.log"), "wb"), stderr=subprocess.STDOUT,
            cwd=PEERS)

        def listening():
            if self.process.poll() is not None:
                raise E2EError("the fake photo service ended at start; see %s/fake.log" % folder)
            with socket.socket() as client:
                return client.connect_ex(("127.0.0.1", self.port)) == 0
        wait_for(listening, "the fake photo service", 30)

    def requests(self):
        with open(self.log_path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def service_routes(fixtures):
    """harbour_views: a profile page, one feed page of six photos, their files; any other name: 404."""
    page = ("<html><script>window._sharedData = " + json.dumps({"entry_data": {"ProfilePage": [{"graphql": {"user": {
        "id": "314", "is_private": False, "followed_by_viewer": False,
        "profile_pic_url": "https://i.svc.test/pic/profile.jpg",
        "media": {"count": 6, "page_info": {"has_next_page": False, "end_cursor": ""}, "nodes": []}}}}]}})
        + ";</script></html>")
    edges = [{"node": {"id": str(number), "shortcode": "s%d" % number, "__typename": "GraphImage",
                       "display_url": "https://i.svc.test/media/%d.jpg" % number, "is_video": False,
                       "taken_at_timestamp": 1577865900 - number}} for number in range(1, 7)]
    feed = json.dumps({"data": {"user": {"edge_owner_to_timeline_media": {
        "count": 6, "page_info": {"has_next_page": False, "end_cursor": ""}, "edges": edges}}}, "status": "ok"})

    def answer(body=None, body_file=None, status=200, content_type="text/html"):
        made = {"status": status, "headers": [["Content-Type", content_type]], "repeat": 1000}
        if body_file:
            made["bodyFile"] = body_file
        else:
            made["body"] = body
        return made

    def route(path, answers, host="www.svc.test"):
        return {"method": "GET", "host": host, "path": path, "fill": {}, "answers": answers}
    routes = [route("/harbour_views/", [answer(page)]),
              route("/graphql/query/", [answer(feed, content_type="application/json")]),
              route("/pic/*", [answer(body_file=os.path.join(fixtures, "profile.jpg"), content_type="image/jpeg")],
                    "i.svc.test")]
    routes += [route("/media/%d.jpg" % number, [answer(body_file=os.path.join(fixtures, "photo %d.jpg" % number),
                                                       content_type="image/jpeg")], "i.svc.test")
               for number in range(1, 7)]
    routes.append(route("/*", [answer("<html></html>", status=404)]))
    return routes


def make_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    for number, sample in enumerate(SAMPLE_PHOTOS, 1):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(SAMPLES, sample), "-vf",
                        "scale=640:-2", "-q:v", "3", os.path.join(folder, "photo %d.jpg" % number)], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x3070b0:s=150x150", "-frames:v",
                    "1", os.path.join(folder, "profile.jpg")], check=True)


class Scenario(MainWindowScenario):
    def __init__(self, session):
        super().__init__(session, log)
        self.library = os.path.join(session.home, "data", "framory.app", "Framory", "Framory")

    def tile(self, index):
        columns = 5
        return (FIRST_TILE[0] + index % columns * TILE_STEP, FIRST_TILE[1] + index // columns * TILE_STEP)

    def open_library_page(self):
        self.s.focus(self.window)
        self.menu(MENU_FILE, ITEM_FROM_SERVICE)
        wait_for(lambda: not self.other_windows(), "the menu to close", 30)
        self.s.wait_pixel(*self.at(DOWNLOAD_FILL), DOWNLOAD_DISABLED, "the empty query's Download button")

    def query(self, name):
        """Types the name into the query field; Download turns red once it holds text; Return."""
        self.click(SEARCH_BOX)
        self.s.type_text(name)
        self.s.wait_pixel(*self.at(DOWNLOAD_FILL), RED, "the Download button enabled by the typed name")
        self.s.key("Return")

    def toolbar_has(self, colour):
        x, y = self.at(TOOLBAR[:2])
        data = self.s.grab_rgb(x, y, *TOOLBAR[2:])
        return any(all(abs(data[i + c] - colour[c]) <= 12 for c in range(3)) for i in range(0, len(data) - 2, 3))

    def storyboard(self):
        """The slides' file paths in the storyboard the application saves as it goes."""
        paths = []
        for path in glob.glob(os.path.join(self.library, "*.xml")):
            with open(path, encoding="utf-8") as f:
                paths += re.findall(r'filePath="([^"]*)"', f.read())
        return paths

    def run(self, fake):
        self.open_main_window()
        if fake.requests():
            raise E2EError("the service was contacted before a name was typed: %r" % fake.requests())

        log("1. File > Add Photos from Instagram...")
        self.open_library_page()
        self.shot("library-page")
        self.query("@Harbour_Views")
        folder = os.path.join(self.library, "harbour_views")
        wait_for(lambda: len(glob.glob(os.path.join(folder, "*.jpg"))) >= 6, "six photos in the library", 120)
        self.s.settled_picture((self.origin[0], self.origin[1] + 90, 1000, 400), timeout=60)
        self.shot("source-photos")

        log("2. click and shift-click three photos, Add Photos")
        self.click(self.tile(0))
        self.s._xdotool("keydown", "shift")
        self.click(self.tile(2))
        self.s._xdotool("keyup", "shift")
        self.s.wait_pixel(*self.at(ADD_PHOTOS_FILL), RED, "the Add Photos button")
        self.shot("three-selected")
        self.click(ADD_PHOTOS_FILL)
        wait_for(lambda: len(self.storyboard()) == 3, "three slides in the storyboard", 60)
        slides = self.storyboard()
        log("slides: %r" % [os.path.basename(p) for p in slides])
        if not all(p.startswith(folder + "/") for p in slides) or len(set(slides)) != 3:
            raise E2EError("the slides are not three photos of the source: %r" % slides)
        self.s.settled_picture((self.origin[0], self.origin[1] + 90, 1000, 400), timeout=60)
        self.shot("slides-added")

        log("3. Make > Continue")
        self.s.focus(self.window)
        self.s.key("ctrl+s")
        self.s.wait_pixel(*self.at(PANEL_CONTINUE_FILL), RED, "Continue in the settings panel")
        self.click(PANEL_CONTINUE)
        wait_for(lambda: [n for n in os.listdir(self.videos) if n.endswith(".mp4") and not n.startswith(".")]
                 if os.path.isdir(self.videos) else None, "the rendered file", RENDER_TIMEOUT, 0.5)
        self.s.wait_pixel(*self.at(DIALOG_FIRST_FILL), RED, "the Done dialog", timeout=RENDER_TIMEOUT)
        self.shot("render-done")
        video = os.path.join(self.videos, [n for n in os.listdir(self.videos) if n.endswith(".mp4")][0])
        probe = json.loads(subprocess.run(
            ["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name:format=duration", "-of", "json",
             video], check=True, capture_output=True, text=True).stdout)
        codecs = sorted((s["codec_type"], s["codec_name"]) for s in probe["streams"])
        duration = float(probe["format"]["duration"])
        log("video %r, %.2f s" % (codecs, duration))
        if codecs != [("audio", "aac"), ("video", "h264")]:
            raise E2EError("unexpected streams %r" % codecs)
        if abs(duration - 3 * SLIDE_SECONDS) > 0.1:
            raise E2EError("duration %.3f s, the slideshow lasts %d s" % (duration, 3 * SLIDE_SECONDS))
        self.click(DIALOG_CLOSE)
        self.s.wait_pixel(*self.at(MAKE_FILL), RED, "the grid's Make Slideshow button")

        log("4. an unknown name")
        self.open_library_page()
        self.query("nobody_here")
        wait_for(lambda: any("/nobody_here/" in r.get("url", "") for r in fake.requests()),
                 "the unknown name asked for", 60)
        wait_for(lambda: self.toolbar_has(ERROR_RED), "the error shown in the toolbar", 60, 0.25)
        # The description pops up below the icon while the pointer is on it.
        region = (*self.at((600, 80)), 440, 120)
        below = self.s.grab_rgb(*region)
        self.s.move(*self.at(ERROR_ICON))
        self.s.wait_screen_change(region, below, 30)
        path = self.s.screenshot("unknown-name")
        log("screenshot " + os.path.relpath(path, self.s.workdir))

        log("5. Ctrl+Q")
        self.s.key("ctrl+q")
        code = self.app.wait_exit(60)
        if code != 0:
            raise E2EError("the application ended with %s" % code)
        self.app.assert_no_qml_warnings()
        database = os.path.join(self.library, ".nimbra.sqlite")
        rows = subprocess.run(["sqlite3", database, "SELECT count(*) FROM photos;"], check=True,
                              capture_output=True, text=True).stdout.strip()
        log("library rows: %s" % rows)
        if rows != "7":
            raise E2EError("the library holds %s photos, expected 7 (six and the profile picture)" % rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP", ""))
    parser.add_argument("--workdir", required=True, help="a folder of this run (screenshots, logs, home)")
    arguments = parser.parse_args()
    if not os.access(arguments.app, os.X_OK):
        sys.exit("no program at %r: give --app or FRAMORY_E2E_APP" % arguments.app)
    started = time.monotonic()
    session = Session(arguments.workdir, app=os.path.abspath(arguments.app))
    fake = None
    with session:
        try:
            fixtures = os.path.join(session.workdir, "fixtures")
            make_fixtures(fixtures)
            ca, certificate, key = make_certificates(os.path.join(session.workdir, "certificates"))
            fake = FakeService(session.workdir, certificate, key, service_routes(fixtures))
            links = os.path.join(session.workdir, "links.ini")
            with open(links, "w") as f:
                f.write("[PhotoService]\nwebHost=www.svc.test\ndomain=svc.test\nproxy=127.0.0.1:%d\n" % fake.port)
            session.env["FRAMORY_LINKS_FILE"] = links
            session.env["SSL_CERT_FILE"] = ca
            scenario = Scenario(session)
            scenario.run_reporting_failure(fake)
        finally:
            if fake:
                fake.stop()
    log("passed in %.0f s; screenshots in %s" % (time.monotonic() - started, session.screenshots))


if __name__ == "__main__":
    main()
