#!/usr/bin/env python3
"""Assemble a Windows icon (.ico) from PNG renderings of one picture.

usage: assemble_ico.py OUT.ico SIZE.png...

Each PNG is one square size of the icon, drawn at that size (a small size
rendered small stays sharp, where scaling the largest down would blur it).
Qt writes no ICO with several sizes, so the build makes it here.
"""
import sys

from PIL import Image


def main():
    target, sources = sys.argv[1], sys.argv[2:]
    if not sources:
        sys.exit("an icon needs at least one picture")
    pictures = sorted((Image.open(path).convert("RGBA") for path in sources), key=lambda p: p.size[0], reverse=True)
    for picture in pictures:
        if picture.size[0] != picture.size[1] or picture.size[0] > 256:
            sys.exit("icon sizes are square and at most 256 pixels: %dx%d" % picture.size)
    largest = pictures[0]
    largest.save(target, format="ICO", sizes=[p.size for p in pictures], append_images=pictures[1:])


if __name__ == "__main__":
    main()
