#pragma once
#include "surface/Bitmap.h"

#include <QStringView>

namespace render {

// Clears rect of bitmap with the brush colour and draws text in the bitmap's font with the
// top of its line box at y. The text starts at x = 0 with 8-pixel shifts (so a piece keeps its
// place on the panel grid), otherwise it is centred on rect.right: x = (rect.right - text
// width) / 2, rounded toward zero, negative for a text wider than that.
void WriteText(surface::Bitmap& bitmap, const surface::Rect& rect, int y, QStringView text, bool shift8);

} // namespace render
