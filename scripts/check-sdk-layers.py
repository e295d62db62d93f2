#!/usr/bin/env python3
"""Fails when an SDK file includes a layer it must not.

The SDK's layers, lowest first: the foundation (the sources at the root of
sdk/src and its folders files, jsmn, json, log, md5, streams, text; the
public headers at the root of orvane/ and in orvane/jsmn, orvane/utils),
then sqlite, media (with ffmpeg), http, image and slideshow2. The layout
keeps a few units of other layers at the root: the SQLite wrapper's public
headers (SQLite*.h), the request performers' headers (*HttpRequestPerform.h)
and the asynchronous and Asio contexts (AsyncContext, AsioContext) are http.
  - the foundation never includes http, sqlite, media, image or slideshow2;
  - image never includes slideshow2;
  - nothing in sdk/ includes Qt.
Prints every forbidden include as "file:line: layer includes layer (text)".
"""
import os
import re
import subprocess
import sys

FOUNDATION_FOLDERS = {"files", "jsmn", "json", "log", "md5", "streams", "text", "utils"}
FORBIDDEN = {
    "foundation": {"http", "sqlite", "media", "image", "slideshow2"},
    "image": {"slideshow2"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]+|Qt[A-Za-z]+/.*)$")


def layer_of_folder(folder):
    if folder in FOUNDATION_FOLDERS:
        return "foundation"
    return "media" if folder == "ffmpeg" else folder


def layer_of_root_file(name):
    # Units of other layers that the layout keeps at the root.
    stem = os.path.splitext(name)[0]
    if stem.startswith("SQLite"):
        return "sqlite"
    if stem.endswith("HttpRequestPerform") or stem in ("AsyncContext", "AsioContext"):
        return "http"
    return "foundation"


def layer_of_file(path):
    """The layer of a file of the SDK: sdk/src/<folder>/..., sdk/include/orvane/<folder>/..."""
    parts = path.split("/")
    inner = parts[2:] if parts[1] == "src" else parts[3:]
    if len(inner) == 1:
        return layer_of_root_file(inner[0])
    return layer_of_folder(inner[0])


def layer_of_include(text):
    """The layer an include names: "orvane/<folder>/x.h", "orvane/x.h" or "<folder>/x.h" (sdk/src)."""
    parts = text.split("/")
    if parts[0] == "orvane":
        return layer_of_root_file(parts[1]) if len(parts) == 2 else layer_of_folder(parts[1])
    if len(parts) >= 2 and os.path.isdir(os.path.join("sdk/src", parts[0])):
        return layer_of_folder(parts[0])
    return None


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    files = subprocess.run(["git", "ls-files", "sdk/src", "sdk/include"], check=True,
                           capture_output=True, text=True).stdout.split()
    faults = []
    for path in files:
        if not path.endswith((".h", ".c", ".cpp")):
            continue
        layer = layer_of_file(path)
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if QT_HEADER.match(included):
                    faults.append(f"{path}:{number}: {layer} includes Qt ({included})")
                    continue
                target = layer_of_include(included)
                if target in FORBIDDEN.get(layer, ()):
                    faults.append(f"{path}:{number}: {layer} includes {target} ({included})")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
