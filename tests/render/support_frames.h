#pragma once
// Pictures of frames and bitmaps as rows of text, so that a failing comparison shows both
// pictures: '#' is white, '.' black and '?' any other colour.
#include "surface/Bitmap.h"

#include <QString>

#include <string>
#include <vector>

namespace gif { class TGIFImage; }

namespace render_test {

using Rows = std::vector<std::string>;

Rows PictureOf(const surface::Bitmap& bitmap, const surface::Rect& rect);
Rows PictureOf(const surface::Bitmap& bitmap);
// The frame's picture rebuilt from its indexed pixels; dropped again afterwards.
Rows FramePicture(gif::TGIFImage& image, int index);
Rows Black(int width, int height);

// Where a picture is placed on another: offsets in pixels.
struct Offset {
    int x = 0, y = 0;
};
// A picture of the first's size: top where it lands, under elsewhere (both placed at their
// offsets); '?' where neither lands.
Rows Composite(const Rows& under, Offset underAt, const Rows& top, Offset topAt);
// rows with the part in the half-open rectangle taken from other.
Rows WithArea(const Rows& rows, const Rows& other, const surface::Rect& area);
// Lit ('#') row numbers, top to bottom.
std::vector<int> LitRows(const Rows& rows);

// Delay of each frame; -1 for a frame without control extension.
std::vector<int> Delays(gif::TGIFImage& image);
// How many looping extensions each frame carries.
std::vector<int> LoopExtensionCounts(gif::TGIFImage& image);

// The messages' font in tests: "Terminal" at 6 points, an 8-pixel bitmap font, in white.
surface::FontSpec TestFont(bool bold = false, bool italic = false);
int TextWidth(const QString& text, const surface::FontSpec& font = TestFont());
// A black width by height picture with text drawn at (x, y).
Rows TextPicture(int width, int height, int x, int y, const QString& text,
                 const surface::FontSpec& font = TestFont());

} // namespace render_test
