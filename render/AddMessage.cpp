#include "gif/GIFImage.h"
#include "render/Effects.h"
#include "render/Pieces.h"
#include "render/Renderer.h"
#include "render/TextLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace render {
namespace {

using surface::Bitmap;
using surface::Rect;

void DrawStrip(Bitmap& strip, int x, int y, const QString& text)
{
    strip.FillRect({0, 0, strip.Width(), strip.Height()});
    strip.TextOut(x, y, text);
}

// The strip is 24-bit (R, G, B bytes), so a row with no 0xFF byte at all, the common case above
// and below the text, is passed over at memchr speed.
bool RowLit(const Bitmap& strip, int row, int left, int right)
{
    const uint8_t* begin = strip.ScanLine(row) + 3 * left;
    const uint8_t* end = strip.ScanLine(row) + 3 * right;
    for (const uint8_t* p = begin; p < end;) {
        const auto* hit = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p)));
        if (!hit)
            return false;
        const uint8_t* pixel = begin + (hit - begin) / 3 * 3;
        if (pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF)
            return true;
        p = pixel + 3;
    }
    return false;
}

// First row holding an exactly white pixel in the text's columns, scanning from `from`
// toward `to` (exclusive); -1 when none does. Grey smoothing pixels do not count.
int FirstLitRow(const Bitmap& strip, const Rect& columns, int from, int to)
{
    const int dir = from < to ? 1 : -1;
    for (int row = from; row != to; row += dir)
        if (RowLit(strip, row, columns.left, columns.right))
            return row;
    return -1;
}

// Columns of the text drawn at once while its lit rows are looked for: the text is drawn a tile
// at a time, so that however long it is, the search takes a tile's memory and no strip of it.
constexpr int TileWidth = 4096;

struct LitRows {
    int first = -1;  // first row holding an exactly white pixel, -1 when none does
    int last = -1;   // last such row
};

// The lit rows of the text drawn with the top of its line box at y, in `tile` (24-bit, the sign's
// height), tile by tile over the text's width.
LitRows FindLitRows(Bitmap& tile, int textWidth, int y, const QString& text)
{
    const int h = tile.Height();
    LitRows rows;
    for (int left = 0; left < textWidth; left += tile.Width()) {
        DrawStrip(tile, -left, y, text);
        const Rect columns{0, 0, std::min(tile.Width(), textWidth - left), h};
        const int first = FirstLitRow(tile, columns, 0, rows.first < 0 ? h : rows.first);
        if (first >= 0)
            rows.first = first;
        const int last = FirstLitRow(tile, columns, h - 1, rows.last);
        if (last >= 0)
            rows.last = last;
    }
    return rows;
}

// Offset that puts the text's lit rows in the middle, an odd free row going below. Rows drawn
// outside the sign are not seen, so a text taller than the sign keeps its top row at 0. A text
// whose ink all lies below the sign's rows (a tall font's line box) starts from its first lit
// row instead, so the sign shows the top of the text rather than nothing.
int CentredOffset(const surface::FontSpec& font, int textWidth, int h, const QString& text)
{
    Bitmap tile;
    tile.SetFont(font);
    tile.ConvertTo24();
    tile.SetSize(std::min(textWidth, TileWidth), h);
    tile.SetBrushColor(surface::Black);
    int first = FindLitRows(tile, textWidth, 0, text).first;
    if (first < 0)
        first = tile.TextInkTop(text).value_or(first);
    const int y = -first;
    return y + (h - 1 - FindLitRows(tile, textWidth, y, text).last) / 2;
}

// The sign's own pair, in the order the colour map sorts them for text on black.
constexpr surface::Color BlackAndWhite[] = {surface::Black, surface::White};

// The strip's pixels as indices, the form frames are kept in, so that each frame is cut from it
// one byte a pixel and taken by the image as it is. The strip holds only the two colours it is
// drawn in, white text on black: they become indices 0 and 1 on a map of just the two, which the
// image's unified map keeps as it is for text on black. Pieces drawn onto it later in the same
// two colours get the same indices.
Bitmap Indexed(const Bitmap& strip)
{
    const int w = strip.Width(), h = strip.Height();
    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* rgb = strip.ScanLine(y);
        uint8_t* out = indices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = rgb[3 * x] >> 7;
    }
    Bitmap indexed = Bitmap::Indexed8(w, h, std::span(BlackAndWhite), indices.data(), w);
    indexed.SetFont(strip.Font());
    indexed.SetBrushColor(surface::Black);
    return indexed;
}

// A black frame in the layout of the strip it is cut from.
Bitmap BlackFrame(const Bitmap& strip, int w, int h)
{
    Bitmap frame;
    if (strip.PixelFormatOf() == surface::PixelFormat::Bits8) {
        const std::vector<surface::Color> table = strip.ColorTableOf();
        const std::vector<uint8_t> black(size_t(w) * size_t(h), 0);
        frame = Bitmap::Indexed8(w, h, std::span(table), black.data(), w);
    } else {
        frame.ConvertTo24();
        frame.SetSize(w, h);
    }
    frame.SetBrushColor(surface::Black);
    return frame;
}

// The picture a message starts from: the previous message's last frame, or black.
void DrawStartingPicture(gif::TGIFImage& image, Bitmap& frame, const Rect& frameRect)
{
    const int count = image.FrameCount();
    const Bitmap* last = count > 0 ? image.FrameAt(count - 1).GetBitmap() : nullptr;
    if (last)
        frame.CopyRect(frameRect, *last, frameRect);
    else
        frame.FillRect(frameRect);
}

// Pieces are cut from the logical text and each is then laid out on its own, as lines are in
// bidi text; all of them keep the direction of the whole message. A text with nothing to show
// is one blank piece: the sign shows it blank, with the effect's own timing, and a message
// always gives frames.
std::vector<QString> CutPieces(const PreparedMessage& message, int width, const Bitmap& font)
{
    std::vector<QString> pieces = SplitPieces(message.text, width, [&font, direction = message.direction](QStringView s) {
        return font.TextWidth(VisualText(s, direction));
    });
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

// The message's font for a sign `height` rows high: the sign shows the top rows of the line box,
// or when those hold no ink the rows from the text's first lit row (see CentredOffset), never
// more than `height` rows of any glyph from its first ink row. Only those are kept, so a glyph
// costs the sign's height, not the font's.
surface::FontSpec SignFont(const PreparedMessage& message, int height)
{
    surface::FontSpec font = message.font;
    font.shownRows = height;
    return font;
}

} // namespace

PreparedMessage PrepareMessage(const Message& message)
{
    PreparedMessage prepared;
    prepared.effect = message.effect;
    prepared.font.name = message.font;
    prepared.font.points = message.points;
    prepared.font.bold = message.style == Bold || message.style == BoldItalic;
    prepared.font.italic = message.style == Italic || message.style == BoldItalic;
    prepared.font.color = surface::White;
    prepared.text = message.text.normalized(QString::NormalizationForm_C);
    prepared.direction = ParagraphDirection(prepared.text);
    prepared.drawn = VisualText(prepared.text, prepared.direction);
    return prepared;
}

int64_t CountMessageFrames(int width, int height, const PreparedMessage& message, const RenderSettings& settings)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (!settings.animate)
        return 1;
    Bitmap measure;
    measure.SetFont(SignFont(message, height));
    const int pieces = message.effect == Rotate ? 0 : int(CutPieces(message, width, measure).size());
    return EffectFrameCount(message.effect, width, height, measure.TextWidth(message.drawn), pieces,
                            settings.shift8 ? 8 : 1);
}

void AddMessage(gif::TGIFImage& image, const PreparedMessage& message, const RenderSettings& settings)
{
    const int w = image.ScreenWidth(), h = image.ScreenHeight();
    // A frame of no pixels would be an empty picture that nothing can show.
    if (w <= 0 || h <= 0)
        return;
    const Rect frameRect{0, 0, w, h};
    const QString& drawn = message.drawn;
    const surface::FontSpec font = SignFont(message, h);

    Bitmap strip;
    strip.SetFont(font);
    const int textWidth = strip.TextWidth(drawn);
    // Frames are reduced from 24-bit pixels: with the strip and the frame in that layout too,
    // every frame copy moves whole rows unconverted. Both are still empty, so nothing converts.
    strip.ConvertTo24();
    // Rotate scrolls the whole text through the sign; every other effect, and a still, shows
    // from the strip only the sign's first picture of it, and draws each piece over that.
    const bool scrolls = settings.animate && message.effect == Rotate;
    strip.SetSize(scrolls ? textWidth + 2 * w : 2 * w, h);
    strip.SetBrushColor(surface::Black);
    const int y = settings.vertical ? CentredOffset(font, textWidth, h, drawn) : 0;
    DrawStrip(strip, w, y, drawn);

    // Dithering spreads each frame's error over the whole frame, so it needs the frames whole
    // and in 24 bits; without it every pixel reduces on its own and the strip can be reduced once.
    if (image.DitherKind == gif::Dithering::None)
        strip = Indexed(strip);
    Bitmap frame = BlackFrame(strip, w, h);
    if (!settings.animate) {
        frame.CopyRect(frameRect, strip, frameRect.Translated(w, 0));
        image.AppendFrame(frame);
        return;
    }

    // Rotate scrolls the whole strip: only the other effects show the text piece by piece.
    std::vector<QString> pieces;
    if (message.effect != Rotate)
        pieces = CutPieces(message, w, strip);
    for (QString& piece : pieces)
        piece = VisualText(piece, message.direction);

    const int step = settings.shift8 ? 8 : 1;
    EffectState state{.image = image,
                      .effect = message.effect,
                      .strip = strip,
                      .frame = frame,
                      .frameRect = frameRect,
                      .source = frameRect,
                      .pieces = std::move(pieces),
                      .y = y,
                      .step = step,
                      .shift8 = settings.shift8,
                      .delay = settings.delay};
    DrawStartingPicture(image, frame, frameRect);
    AppendEffectFrames(state);
}

std::vector<char32_t> MissingCharacters(const PreparedMessage& message, int height)
{
    return surface::MissingCharacters(SignFont(message, height), message.drawn);
}

} // namespace render
