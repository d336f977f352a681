#!/usr/bin/python3
"""Decodes a GIF read from standard input with Pillow and prints what a viewer would show.

Output, one item per line:
    frames <count>
    loop <count>|none
    frame <index> <width> <height> <mode> <delay ms>|none <rgb hex> <index hex>|-
Width and height are the logical screen's; <rgb hex> holds 3 bytes per pixel, <index hex> one
colour index per pixel for frames Pillow keeps in palette mode, '-' for the others.
"""
import io
import sys

from PIL import GifImagePlugin, Image

# Keep palette indices as long as frames share a palette, instead of converting every frame
# after the first to RGB.
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY


def main():
    im = Image.open(io.BytesIO(sys.stdin.buffer.read()))
    if im.format != "GIF":
        sys.exit("not a GIF file")
    count = getattr(im, "n_frames", 1)
    print(f"frames {count}")
    lines = []
    loop = None
    for i in range(count):
        im.seek(i)
        im.load()
        loop = im.info.get("loop", loop)
        delay = im.info.get("duration")
        rgb = im.convert("RGB").tobytes().hex()
        indices = im.tobytes().hex() if im.mode in ("P", "L") else "-"
        lines.append(f"frame {i} {im.width} {im.height} {im.mode} "
                     f"{'none' if delay is None else delay} {rgb} {indices}")
    print(f"loop {'none' if loop is None else loop}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
