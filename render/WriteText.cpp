/*
 * Measures the text, fills the rectangle, then draws; filling later would cover the text.
 */
#include "render/WriteText.h"

namespace render {

void WriteText(surface::Bitmap& bitmap, const surface::Rect& rect, int y, QStringView text, bool shift8)
{
    const int x = shift8 ? 0 : (rect.right - bitmap.TextWidth(text)) / 2;
    bitmap.FillRect(rect);
    bitmap.TextOut(x, y, text);
}

} // namespace render
