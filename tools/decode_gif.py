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


def frames(data, strategy):
    """Yields each frame of the file, loaded with the given palette strategy."""
    GifImagePlugin.LOADING_STRATEGY = strategy
    im = Image.open(io.BytesIO(data))
    if im.format != "GIF":
        sys.exit("not a GIF file")
    for i in range(getattr(im, "n_frames", 1)):
        im.seek(i)
        im.load()
        yield im


def main():
    data = sys.stdin.buffer.read()
    strategy = GifImagePlugin.LoadingStrategy
    # Colours: every frame through its own palette. (Frames kept in palette mode may be shown
    # with an earlier frame's local palette when they have none of their own.)
    colors = []
    loop = None
    for im in frames(data, strategy.RGB_ALWAYS):
        loop = im.info.get("loop", loop)
        delay = im.info.get("duration")
        colors.append((im.width, im.height, "none" if delay is None else delay,
                       im.convert("RGB").tobytes().hex()))
    # Indices, as long as frames share a palette.
    modes = []
    indices = []
    for im in frames(data, strategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY):
        modes.append(im.mode)
        indices.append(im.tobytes().hex() if im.mode in ("P", "L") else "-")
    print(f"frames {len(colors)}")
    print(f"loop {'none' if loop is None else loop}")
    for i, (width, height, delay, rgb) in enumerate(colors):
        print(f"frame {i} {width} {height} {modes[i]} {delay} {rgb} {indices[i]}")


if __name__ == "__main__":
    main()
