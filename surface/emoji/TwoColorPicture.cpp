/*
 * Reduces a colour bitmap to a lit-or-unlit glyph of a given height. A first pass finds the mean
 * brightness of the opaque pixels; a second averages the block of source pixels under each target
 * pixel and compares it with that mean. TrimToInk then drops the blank border and moves the
 * glyph's origin to match.
 */
#include "surface/emoji/TwoColorPicture.h"

#include <algorithm>

namespace surface {
namespace {

// Luma of a colour (Rec. 601 weights); of summed or premultiplied colours, scaled alike.
int64_t Luma(int64_t blue, int64_t green, int64_t red)
{
    return (114 * blue + 587 * green + 299 * red) / 1000;
}

// The mean luma of the picture's at least half opaque pixels, colours unpremultiplied.
int64_t MeanLuma(const ColorBitmap& b)
{
    int64_t sum = 0, count = 0;
    for (int y = 0; y < b.rows; ++y) {
        const uint8_t* row = b.pixels + ptrdiff_t(y) * b.pitch;
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = row + 4 * x;
            // Passes alpha from 128 up, which also keeps the division below from meeting a zero. A
            // premultiplied grey of 64 at alpha 128 counts as 64 * 255 / 128 = 127.
            if (2 * p[3] >= 255) {
                sum += Luma(p[0], p[1], p[2]) * 255 / p[3];
                ++count;
            }
        }
    }
    return count ? sum / count : 0;
}

// Cuts blank rows and columns off, so the glyph's extent is its ink.
void TrimToInk(Glyph& g)
{
    // The bounds start inside out, so the first lit pixel sets all four; x1 still at -1 means no
    // ink. The advance is left alone in either case.
    int x0 = g.width, x1 = -1, y0 = g.height, y1 = -1;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.ink[size_t(y * g.width + x)]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        g.width = g.height = 0;
        g.ink.clear();
        return;
    }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> ink(size_t(w * h));
    for (int y = 0; y < h; ++y)
        std::copy_n(g.ink.begin() + (y + y0) * g.width + x0, w, ink.begin() + y * w);
    // The origin moves by what was cut, so the remaining ink stays where it was drawn.
    g.left += x0;
    g.top += y0;
    g.width = w;
    g.height = h;
    g.ink = std::move(ink);
}

} // namespace

Glyph TwoColorPicture(const ColorBitmap& b, int height)
{
    Glyph g;
    if (b.width <= 0 || b.rows <= 0 || height <= 0)
        return g;
    // Rounded to the nearest column and never 0: 136 x 128 pixels at height 16 give (2176 + 64) /
    // 128 = 17.
    const int width = std::max(1, (b.width * height + b.rows / 2) / b.rows);
    const int64_t mean = MeanLuma(b);
    g.width = width;
    g.height = height;
    g.advance = width + 1;
    g.ink.assign(size_t(width * height), 0);
    for (int y = 0; y < height; ++y) {
        // When enlarging, a block could be empty, so it is given at least one row: with 10 rows at
        // height 16, y = 0 spans 0 to 0 and becomes 0 to 1. The last block ends exactly at b.rows.
        const int y0 = y * b.rows / height, y1 = std::max(y0 + 1, (y + 1) * b.rows / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * b.width / width, x1 = std::max(x0 + 1, (x + 1) * b.width / width);
            int64_t blue = 0, green = 0, red = 0, alpha = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = b.pixels + ptrdiff_t(sy) * b.pitch + 4 * x0;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    blue += p[0];
                    green += p[1];
                    red += p[2];
                    alpha += p[3];
                }
            }
            const int64_t count = int64_t(y1 - y0) * (x1 - x0);
            const bool opaque = 2 * alpha >= 255 * count;
            // The opacity test comes first because it rules out alpha 0 before the division.
            // Dividing summed colour by summed alpha weights each source pixel by its opacity.
            // With a mean of 200, a brightness of 100 is lit and 99 is not; an all-black picture
            // has mean 0 and is lit throughout.
            g.ink[size_t(y * width + x)] = opaque && 2 * (Luma(blue, green, red) * 255 / alpha) >= mean ? 1 : 0;
        }
    }
    TrimToInk(g);
    return g;
}

} // namespace surface
