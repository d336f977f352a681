/*
 * Turns bitmaps and GIF frames into rows of characters, and builds the expected rows that tests
 * compare them with. Actual frames go through FramePicture, expected text through TextPicture, and
 * both end in PictureOf, so equal pixels give equal rows. Composite and WithArea then work on rows
 * alone, without drawing.
 */
#include "render/support_frames.h"

#include "gif/GIFImage.h"

namespace render_test {

Rows PictureOf(const surface::Bitmap& bitmap, const surface::Rect& rect)
{
    Rows rows;
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::string row;
        for (int x = rect.left; x < rect.right; ++x) {
            const surface::Color c = bitmap.Pixel(x, y);
            row += c == surface::White ? '#' : c == surface::Black ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

Rows PictureOf(const surface::Bitmap& bitmap)
{
    return PictureOf(bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
}

Rows FramePicture(gif::TGIFImage& image, int index)
{
    gif::TGIFSubImage& frame = image.FrameAt(index);
    const surface::Bitmap* picture = frame.GetBitmap();
    // The rows are copied out before the bitmap they are read from is dropped. A frame that yields
    // no bitmap gives empty rows, which equal no picture of a sign with pixels.
    Rows rows = picture ? PictureOf(*picture) : Rows{};
    frame.DropBitmap();
    return rows;
}

Rows Black(int width, int height)
{
    return Rows(size_t(height), std::string(size_t(width), '.'));
}

namespace {

// Rows may differ in length, so x is checked against its own row, after y is known to be valid.
bool Inside(const Rows& rows, int x, int y)
{
    return y >= 0 && y < int(rows.size()) && x >= 0 && x < int(rows[size_t(y)].size());
}

} // namespace

Rows Composite(const Rows& under, Offset underAt, const Rows& top, Offset topAt)
{
    Rows out = under;
    for (int y = 0; y < int(out.size()); ++y)
        for (int x = 0; x < int(out[size_t(y)].size()); ++x) {
            // Writing to out leaves under intact to read from. With under at x = -8 and a 32-wide
            // top at x = 24, column 10 shows under's column 18 and column 24 shows top's column 0.
            char& c = out[size_t(y)][size_t(x)];
            if (Inside(top, x - topAt.x, y - topAt.y))
                c = top[size_t(y - topAt.y)][size_t(x - topAt.x)];
            else if (Inside(under, x - underAt.x, y - underAt.y))
                c = under[size_t(y - underAt.y)][size_t(x - underAt.x)];
            else
                c = '?';
        }
    return out;
}

Rows WithArea(const Rows& rows, const Rows& other, const surface::Rect& area)
{
    Rows out = rows;
    // Nothing is clipped: the area must lie inside both pictures. An empty area returns rows
    // unchanged.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out[size_t(y)][size_t(x)] = other[size_t(y)][size_t(x)];
    return out;
}

std::vector<int> LitRows(const Rows& rows)
{
    std::vector<int> lit;
    for (int y = 0; y < int(rows.size()); ++y)
        if (rows[size_t(y)].find('#') != std::string::npos)
            lit.push_back(y);
    return lit;
}

std::vector<int> Delays(gif::TGIFImage& image)
{
    std::vector<int> delays;
    for (int i = 0; i < image.FrameCount(); ++i) {
        const gif::TGIFGraphicControlExtension* control = image.FrameAt(i).ControlExtension();
        delays.push_back(control ? control->DelayTime() : -1);
    }
    return delays;
}

std::vector<int> LoopExtensionCounts(gif::TGIFImage& image)
{
    std::vector<int> counts;
    for (int i = 0; i < image.FrameCount(); ++i) {
        int n = 0;
        // The cast gives null for other kinds of extension, so each looping one adds 1.
        for (const auto& extension : image.FrameAt(i).Extensions())
            n += dynamic_cast<const gif::TGIFAppExtNSLoop*>(extension.get()) != nullptr;
        counts.push_back(n);
    }
    return counts;
}

surface::FontSpec TestFont(bool bold, bool italic)
{
    surface::FontSpec font;
    font.name = QStringLiteral("Terminal");
    font.points = 6;
    font.bold = bold;
    font.italic = italic;
    font.color = surface::White;
    return font;
}

int TextWidth(const QString& text, const surface::FontSpec& font)
{
    // Measuring needs the font but no pixels, so the bitmap gets no size.
    surface::Bitmap bitmap;
    bitmap.SetFont(font);
    return bitmap.TextWidth(text);
}

Rows TextPicture(int width, int height, int x, int y, const QString& text, const surface::FontSpec& font)
{
    surface::Bitmap bitmap(width, height);
    bitmap.SetBrushColor(surface::Black);
    // Filling first makes the pixels around the text read as '.'.
    bitmap.FillRect({0, 0, width, height});
    bitmap.SetFont(font);
    bitmap.TextOut(x, y, text);
    return PictureOf(bitmap);
}

} // namespace render_test
