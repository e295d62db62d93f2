"""Photos of a photo-service source added to a slideshow, in the real window.

A fresh home, the application on a private X display (Xvfb with GLX), input
through xdotool only. The fake photo service of tests/support (a CONNECT
proxy on loopback that plays the service over TLS with a CA made for this
run) serves the source "harbour_views" with six photos; the application
reaches it through its links file ([PhotoService]) and trusts the CA through
SSL_CERT_FILE. File > Add Photos from Instagram... opens the page, the name
is typed, the photos arrive; three are picked with a click and a shift-click
and added; Make renders them, which ffprobe checks. An unknown name shows
its error. Sources are opened again where the program once died: one whose
import failed on a page cut short (back arrow, the page again, the same
name), one whose import was ended half-way by File > Close and one by
kill -9 (opened after a restart); each import then finishes with nothing
fetched twice. Ctrl+Q ends the program with 0; no run of it printed a QML
warning (a binding loop included), and the library passes its integrity
check.

usage: /usr/bin/python3 e2e_photo_library.py [--app PATH/Framory/bin/framory] --workdir DIR [--rounds N]
The program is --app (ctest gives its build's program), else $FRAMORY_E2E_APP.
--rounds repeats the opening-again steps N times, each with sources of its
own (evidence of a rare fault; ctest runs them once).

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
from e2elib import EMPTY_GRID_ADD_PHOTOS, RED, START_TIMEOUT, E2EError, MainWindowScenario, Session, wait_for  # noqa: E402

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
BACK_ARROW = (37, 53)             # the page toolbar's back arrow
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
        self.generation = 0
        self.set_routes(routes)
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

    def set_routes(self, routes):
        """Replaces the routes at once; answers held so far are released."""
        self.generation += 1
        with open(self.routes_path + ".new", "w") as f:
            json.dump({"generation": self.generation, "routes": routes}, f)
        os.replace(self.routes_path + ".new", self.routes_path)

    def requests(self):
        with open(self.log_path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def counts(self, fragment):
        """How often each address holding `fragment` was asked for."""
        made = {}
        for request in self.requests():
            url = request.get("url", "")
            if fragment in url:
                made[url] = made.get(url, 0) + 1
        return made

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def answer(body=None, body_file=None, status=200, content_type="text/html", **more):
    made = {"status": status, "headers": [["Content-Type", content_type]], "repeat": 1000, **more}
    if body_file:
        made["bodyFile"] = body_file
    else:
        made["body"] = body
    return made


def route(path, answers, host="www.svc.test"):
    return {"method": "GET", "host": host, "path": path, "fill": {}, "answers": answers}


def source_routes(fixtures, name, user_id, posts, feed_answers=None, held=()):
    """`name`: a profile page, one feed page of the posts (ids), their photos
    (/media/ID.jpg, those of `held` kept until the routes change) and
    thumbnails (/thumb/ID.jpg); `feed_answers` wraps the feed page's body."""
    page = ("<html><script>window._sharedData = " + json.dumps({"entry_data": {"ProfilePage": [{"graphql": {"user": {
        "id": user_id, "is_private": False, "followed_by_viewer": False,
        "profile_pic_url": "https://i.svc.test/pic/%s.jpg" % name,
        "media": {"count": len(posts), "page_info": {"has_next_page": False, "end_cursor": ""}, "nodes": []}}}}]}})
        + ";</script></html>")
    edges = [{"node": {"id": str(post), "shortcode": "s%d" % post, "__typename": "GraphImage",
                       "display_url": "https://i.svc.test/media/%d.jpg" % post,
                       "thumbnail_src": "https://i.svc.test/thumb/%d.jpg" % post, "is_video": False,
                       "taken_at_timestamp": 1577865900 - post}} for post in posts]
    feed = json.dumps({"data": {"user": {"edge_owner_to_timeline_media": {
        "count": len(posts), "page_info": {"has_next_page": False, "end_cursor": ""}, "edges": edges}}},
        "status": "ok"})
    photo = lambda post: os.path.join(fixtures, "photo %d.jpg" % ((post - 1) % len(SAMPLE_PHOTOS) + 1))
    routes = [route("/%s/" % name, [answer(page)]),
              route("/graphql/query/", (feed_answers or (lambda body: [answer(body)]))(feed)),
              route("/pic/%s.jpg" % name, [answer(body_file=os.path.join(fixtures, "profile.jpg"),
                                                  content_type="image/jpeg")], "i.svc.test")]
    for post in posts:
        extra = {"hold": "stall"} if post in held else {}
        routes.append(route("/media/%d.jpg" % post,
                            [answer(body_file=photo(post), content_type="image/jpeg", **extra)], "i.svc.test"))
        routes.append(route("/thumb/%d.jpg" % post, [answer(body_file=photo(post), content_type="image/jpeg")],
                            "i.svc.test"))
    return routes


def service_routes(fixtures, *sources):
    """The sources' routes (harbour_views, six photos, when none is given); any other name: 404."""
    return [r for source in (sources or [("harbour_views", "314", range(1, 7))])
            for r in source_routes(fixtures, *source)] + [route("/*", [answer("<html></html>", status=404)])]


def make_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    for number, sample in enumerate(SAMPLE_PHOTOS, 1):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(SAMPLES, sample), "-vf",
                        "scale=640:-2", "-q:v", "3", os.path.join(folder, "photo %d.jpg" % number)], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x3070b0:s=150x150", "-frames:v",
                    "1", os.path.join(folder, "profile.jpg")], check=True)


class Scenario(MainWindowScenario):
    def __init__(self, session, rounds):
        super().__init__(session, log)
        self.rounds = rounds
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

    def run(self, fake, fixtures):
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

        for round_ in range(1, self.rounds + 1):
            self.open_again(fake, fixtures, round_)

        log("8. Ctrl+Q")
        self.s.key("ctrl+q")
        code = self.app.wait_exit(60)
        if code != 0:
            raise E2EError("the application ended with %s" % code)
        for app in self.s.apps:
            app.assert_no_qml_warnings()
        database = os.path.join(self.library, ".nimbra.sqlite")
        check = subprocess.run(["sqlite3", database, "PRAGMA integrity_check;"], check=True, capture_output=True,
                               text=True).stdout.strip()
        if check != "ok":
            raise E2EError("the library's integrity check: %s" % check)
        rows = subprocess.run(["sqlite3", database, "SELECT count(*) FROM photos;"], check=True,
                              capture_output=True, text=True).stdout.strip()
        log("library rows: %s" % rows)
        expected = 7 * (1 + 3 * self.rounds)
        if rows != str(expected):
            raise E2EError("the library holds %s photos, expected %d (six and a profile picture a source)"
                           % (rows, expected))

    # --- sources opened again -------------------------------------------------
    def photos_of(self, name):
        return [p for p in glob.glob(os.path.join(self.library, name, "*.jpg")) if not p.endswith("_profilepic.jpg")]

    def assert_sound(self):
        """The program runs and has printed no QML warning (a binding loop ran
        until the stack overflowed)."""
        self.app.assert_running()
        self.app.assert_no_qml_warnings()

    def wait_alive(self, predicate, what, timeout=60, interval=0.25):
        """wait_for that fails at once when the program died or warned."""
        def alive():
            self.assert_sound()
            return predicate()
        return wait_for(alive, what, timeout, interval)

    def wait_imported(self, name, count):
        self.wait_alive(lambda: len(self.photos_of(name)) == count, "%d photos of %s" % (count, name), 120)
        self.s.settled_picture((self.origin[0], self.origin[1] + 20, 1000, 400), timeout=60)
        self.assert_sound()
        if self.toolbar_has(ERROR_RED):
            raise E2EError("%s shows an error after its import" % name)

    def new_page(self):
        """Back to the grid by the page's back arrow, then a new page."""
        self.click(BACK_ARROW)
        self.wait_alive(lambda: self.s.pixel_is(*self.at(MAKE_FILL), RED), "the grid after the back arrow")
        self.open_library_page()

    def restart(self):
        self.app = self.s.start_app()
        self.window = self.s.wait_window("^Framory$", START_TIMEOUT)
        self.origin = self.s.window_geometry(self.window)[:2]
        self.wait_alive(lambda: self.s.pixel_is(*self.at(EMPTY_GRID_ADD_PHOTOS), RED)
                        or self.s.pixel_is(*self.at(MAKE_FILL), RED), "the restarted main window drawn", START_TIMEOUT)

    def check_fetched_once(self, fake, posts, held=()):
        """Each photo and thumbnail asked for once; a held photo once more after the interruption."""
        for post in posts:
            for kind in ("media", "thumb"):
                asked = fake.counts("/%s/%d.jpg" % (kind, post))
                limit = 2 if kind == "media" and post in held else 1
                if sum(asked.values()) > limit:
                    raise E2EError("fetched more than %d time(s): %r" % (limit, asked))

    def open_again(self, fake, fixtures, round_):
        """The three ways a source once crashed the program when opened again."""
        first = round_ == 1

        def source(kind, number):
            """A source of this round: name, id and six posts of its own."""
            base = 100 * round_ + 10 * number
            return ("%s_views_%d" % (kind, round_), str(100 * round_ + number), list(range(base + 1, base + 7)))

        failed = source("failed", 1)
        cut = lambda body: [answer(body, content_type="application/json", cutAt=len(body) // 2)]
        log("5.%d a source whose page arrives cut short fails; opened again after the back arrow" % round_)
        fake.set_routes(service_routes(fixtures, failed + (cut,)))
        self.new_page()
        pages = sum(fake.counts("/graphql/query/").values())
        self.query(failed[0])
        self.wait_alive(lambda: self.toolbar_has(ERROR_RED), "the failed import's error in the toolbar", 60)
        log("the cut page was asked for %d times" % (sum(fake.counts("/graphql/query/").values()) - pages))
        if first:
            self.shot("failed-source")
        fake.set_routes(service_routes(fixtures, failed))
        self.new_page()
        self.query(failed[0])
        self.wait_imported(failed[0], 6)
        self.check_fetched_once(fake, failed[2])
        if first:
            self.shot("failed-source-again")

        for number, (kind, how) in enumerate((("closed", "File > Close"), ("killed", "kill -9")), 2):
            name, user_id, posts = interrupted = source(kind, number)
            held = posts[3:]
            log("%d.%d an import ended half-way by %s; opened again after a restart" % (number + 4, round_, how))
            fake.set_routes(service_routes(fixtures, interrupted + (None, held)))
            self.new_page()
            self.query(name)
            self.wait_alive(lambda: len(self.photos_of(name)) == 3
                            and all(fake.counts("/media/%d.jpg" % post) for post in held),
                            "three photos of %s in, three held" % name, 120)
            if first:
                self.shot("%s-half-way" % name)
            if kind == "closed":
                self.s.key("ctrl+q")
                code = self.app.wait_exit(60)
                if code != 0:
                    raise E2EError("the application ended with %s" % code)
            else:
                self.app.process.kill()
                self.app.wait_exit(30)
            fake.set_routes(service_routes(fixtures, interrupted))
            self.restart()
            self.open_library_page()
            self.query(name)
            self.wait_imported(name, 6)
            self.check_fetched_once(fake, posts, held)
            if first:
                self.shot("%s-again" % name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.environ.get("FRAMORY_E2E_APP", ""))
    parser.add_argument("--workdir", required=True, help="a folder of this run (screenshots, logs, home)")
    parser.add_argument("--rounds", type=int, default=1, help="how often the opening-again steps run")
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
            scenario = Scenario(session, arguments.rounds)
            scenario.run_reporting_failure(fake, fixtures)
        finally:
            if fake:
                fake.stop()
    log("passed in %.0f s; screenshots in %s" % (time.monotonic() - started, session.screenshots))


if __name__ == "__main__":
    main()
