#!/usr/bin/env python3
"""Assemble an endlessly looping animated GIF from one rendered PNG frame.

usage: assemble_gif.py FRAME.png FRAMES OUT.gif

Frame i is the picture turned clockwise by i * 360 / FRAMES degrees (a
spinner). Qt writes no GIF, so the build makes them here.
"""
import sys

from PIL import Image


def main():
    source, count, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if count < 2:
        sys.exit("a GIF needs at least two frames")
    picture = Image.open(source).convert("RGBA")
    frames = []
    for i in range(count):
        turned = picture.rotate(-i * 360.0 / count, resample=Image.BICUBIC)
        # One palette entry is kept for full transparency: GIF has no alpha.
        alpha = turned.getchannel("A")
        frame = turned.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=255)
        frame.paste(255, mask=alpha.point(lambda a: 255 if a < 128 else 0))
        frame.info["transparency"] = 255
        frames.append(frame)
    frames[0].save(target, save_all=True, append_images=frames[1:], duration=1000 // count,
                   loop=0, disposal=2, transparency=255, optimize=False)


if __name__ == "__main__":
    main()
