/*
 * Measures and draws a bitmap's text. Its methods borrow the face for the current font through
 * FontLibrary::WithFace, do their work inside the callback and handle a null face there, with
 * width 0, no ink or no drawing. TextInkTop and TextOut go through the same LayOut walk and cut
 * glyphs at the same cell edge, so the row one reports is the row the other paints first when
 * nothing is clipped.
 */
#include "surface/Bitmap.h"

#include "surface/FontLibrary.h"
#include "surface/PixelRows.h"

#include <algorithm>
#include <vector>

namespace surface {

int Bitmap::TextWidth(QStringView text) const
{
    return FontLibrary::Instance().WithFace(font_, [&](TextFace* s) { return s ? s->TextWidth(text) : 0; });
}

std::optional<int> Bitmap::TextInkTop(QStringView text) const
{
    return FontLibrary::Instance().WithFace(font_, [&](TextFace* face) -> std::optional<int> {
        if (!face)
            return std::nullopt;
        std::optional<int> top;
        LayOut(*face, text, [&](const Glyph& g, int inkLeft, int cellRight) {
            // Ink beyond the cell is clipped when drawn, so it does not count here either.
            const int columns = std::max(0, std::min(g.width, cellRight - inkLeft));
            // A row that cannot lie above the best one so far is not looked at: with top at 3 and
            // a glyph whose g.top is 1, the scan covers rows 0 and 1.
            for (int r = 0; r < g.height && (!top || g.top + r < *top); ++r) {
                const uint8_t* bits = g.ink.data() + size_t(r) * size_t(g.width);
                if (std::any_of(bits, bits + columns, [](uint8_t bit) { return bit != 0; })) {
                    top = g.top + r;
                    return;
                }
            }
        });
        return top;
    });
}

void Bitmap::TextOut(int x, int y, QStringView text)
{
    const bool drew = FontLibrary::Instance().WithFace(font_, [&](TextFace* face) {
        if (!face || image_.isNull())
            return false;
        const int w = Width(), h = Height();
        const int boxLeft = std::max(x, 0), boxRight = std::min(x + face->TextWidth(text), w);
        const int boxTop = std::max(y, 0), boxBottom = std::min(y + face->CellHeight(), h);
        bool wrote = false;
        RowWriter writer(image_);
        if (boxLeft < boxRight && boxTop < boxBottom) {
            const std::vector<QRgb> brushRow(size_t(boxRight - boxLeft), qRgb(brush_.r, brush_.g, brush_.b));
            for (int row = boxTop; row < boxBottom; ++row)
                writer.Write(boxLeft, row, boxRight - boxLeft, brushRow.data());
            wrote = true;
        }

        const QRgb ink = qRgb(font_.color.r, font_.color.g, font_.color.b);
        std::vector<QRgb> inkRow;
        LayOut(*face, text, [&](const Glyph& g, int inkLeft, int cellRight) {
            const int gx = x + inkLeft, gy = y + g.top;
            if (gx >= w || gx + g.width <= 0)
                return;
            // The row holds one colour throughout, so any run of a glyph can be written from its
            // start; it grows when a wider glyph comes.
            if (inkRow.size() < size_t(g.width))
                inkRow.assign(size_t(g.width), ink);
            // A glyph 8 rows high at gy = -3 in a bitmap of 10 rows draws its rows 3 to 7.
            const int firstRow = std::max(0, -gy), lastRow = std::min(g.height, h - gy);
            const int firstCol = std::max(0, -gx), lastCol = std::min({g.width, w - gx, cellRight - inkLeft});
            for (int r = firstRow; r < lastRow; ++r) {
                const uint8_t* bits = g.ink.data() + size_t(r) * size_t(g.width);
                for (int c0 = firstCol; c0 < lastCol;) {
                    if (!bits[c0]) {
                        ++c0;
                        continue;
                    }
                    // Set pixels side by side go out as one write; clear ones are skipped and keep
                    // what lies under them.
                    int c1 = c0;
                    while (c1 < lastCol && bits[c1])
                        ++c1;
                    writer.Write(gx + c0, gy + r, c1 - c0, inkRow.data());
                    wrote = true;
                    c0 = c1;
                }
            }
        });
        return wrote;
    });
    // Runs once per call, after WithFace has returned, and not at all when box and glyphs were
    // clipped away.
    if (drew)
        Changed();
}

} // namespace surface
