#pragma once
#include "surface/Glyph.h"

#include <cstdint>

namespace surface {

// A colour bitmap as FreeType loads it with colour: blue, green, red and alpha bytes, the
// colours premultiplied by alpha.
struct ColorBitmap {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int rows = 0;
    int pitch = 0;  // bytes from one row to the next
};

// The picture scaled to `height` rows (the width in proportion) by averaging the source pixels
// each target pixel covers, and cut to two colours: a pixel is lit when it is at least half
// opaque and at least half as bright as the picture's opaque part on average. The sign's
// background is unlit, so what the picture leaves clear stays dark and its shape shows lit;
// within it only what is much darker than the picture itself stays dark (a black stripe of a
// flag, the red disc on white, the figures on a family's pale tile, contours), so a thumb in the
// darkest skin tone lights up as fully as one in the lightest. The glyph's ink is trimmed; its
// advance is the scaled width and one blank column.
Glyph TwoColorPicture(const ColorBitmap& bitmap, int height);

} // namespace surface
