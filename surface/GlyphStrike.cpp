#include "surface/GlyphStrike.h"

#include "surface/CodePoints.h"

#include FT_BITMAP_H
#include FT_SIZES_H

#include <algorithm>

namespace surface {
namespace {

int CeilPixels(FT_Pos v)
{
    return int((v + 63) >> 6);
}

// Lit pixels of the rendered slot; non-monochrome bitmaps (embedded grey strikes) are cut at
// half intensity so the text still has two colours only.
std::vector<uint8_t> InkOf(FT_GlyphSlot slot)
{
    const FT_Bitmap& b = slot->bitmap;
    std::vector<uint8_t> ink(size_t(b.width) * b.rows);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned r = 0; r < b.rows; ++r) {
            const unsigned char* row = b.buffer + ptrdiff_t(r) * b.pitch;
            for (unsigned c = 0; c < b.width; ++c)
                ink[r * b.width + c] = (row[c >> 3] >> (7 - (c & 7))) & 1;
        }
        return ink;
    }
    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    if (FT_Bitmap_Convert(slot->library, &b, &gray, 1) == 0) {
        const int levels = std::max<int>(2, gray.num_grays);
        for (unsigned r = 0; r < gray.rows && r < b.rows; ++r) {
            const unsigned char* row = gray.buffer + ptrdiff_t(r) * gray.pitch;
            for (unsigned c = 0; c < gray.width && c < b.width; ++c)
                ink[r * b.width + c] = 2 * row[c] >= levels ? 1 : 0;
        }
    }
    FT_Bitmap_Done(slot->library, &gray);
    return ink;
}

} // namespace

GlyphStrike::GlyphStrike(FT_Face face, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic)
    : face_(face), synthBold_(synthBold), synthItalic_(synthItalic)
{
    FT_New_Size(face_, &size_);
    FT_Activate_Size(size_);
    int emHeight = pixelSize;
    if (sizeIndex >= 0) {
        FT_Select_Size(face_, sizeIndex);
        const FT_Bitmap_Size& s = face_->available_sizes[sizeIndex];
        emHeight = s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
    } else {
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize));
    }
    ascent_ = CeilPixels(face_->size->metrics.ascender);
    const int descent = CeilPixels(-face_->size->metrics.descender);
    cellHeight_ = std::max(ascent_ + descent, 1);
    internalLeading_ = std::max(0, cellHeight_ - emHeight);
}

GlyphStrike::~GlyphStrike()
{
    if (size_)
        FT_Done_Size(size_);
}

Glyph GlyphStrike::Render(char32_t codePoint)
{
    Glyph g = RenderIndex(FT_Get_Char_Index(face_, codePoint));
    if (g.missing)
        return g;
    // Keep the ink inside the advance: no glyph reaches into its neighbours or left of the pen,
    // so a prefix's width always bounds its drawing.
    if (g.left < 0)
        g.left = 0;
    g.advance = std::max(g.advance, g.left + g.width);
    return g;
}

Glyph GlyphStrike::RenderIndex(unsigned index)
{
    FT_Activate_Size(size_);
    Glyph g;
    g.missing = true;
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return g;
    g.missing = false;
    const FT_GlyphSlot slot = face_->glyph;
    g.advance = int((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = ascent_ - slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.height = int(slot->bitmap.rows);
    g.ink = InkOf(slot);
    TrimToInk(g);
    if (synthBold_)
        SynthesizeBold(g);
    if (synthItalic_)
        SynthesizeItalic(g);
    return g;
}

// Each lit pixel also lights its right neighbour, except where that would close a one-pixel
// gap: the dots of Ä stay apart and the counters of m stay open. The advance grows by that column.
void GlyphStrike::SynthesizeBold(Glyph& g) const
{
    ++g.advance;
    if (g.width == 0)
        return;
    const int w = g.width + 1;
    std::vector<uint8_t> ink(size_t(w * g.height));
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* in = g.ink.data() + size_t(y * g.width);
        uint8_t* out = ink.data() + size_t(y * w);
        for (int x = 0; x < g.width; ++x) {
            if (!in[x])
                continue;
            out[x] = 1;
            if (x + 2 >= g.width || in[x + 1] || !in[x + 2])
                out[x + 1] = 1;
        }
    }
    g.width = w;
    g.ink = std::move(ink);
}

// Rows lean right by up to one pixel per three rows above the bottom of the line box, as far
// as the blank columns of the cell allow: the advance stays the upright one.
void GlyphStrike::SynthesizeItalic(Glyph& g) const
{
    if (g.width == 0)
        return;
    auto shift = [&](int row) { return std::max(0, cellHeight_ - 1 - (g.top + row)) / 3; };
    int lo = shift(0), hi = shift(0);
    for (int y = 1; y < g.height; ++y) {
        lo = std::min(lo, shift(y));
        hi = std::max(hi, shift(y));
    }
    const int lean = std::min(hi - lo, g.advance - g.width);
    if (lean <= 0)
        return;
    const int w = g.width + lean;
    std::vector<uint8_t> ink(size_t(w * g.height));
    for (int y = 0; y < g.height; ++y) {
        const int s = (shift(y) - lo) * lean / (hi - lo);
        std::copy_n(g.ink.begin() + y * g.width, g.width, ink.begin() + y * w + s);
    }
    g.left = std::max(0, std::min(g.left, g.advance - w));
    g.width = w;
    g.ink = std::move(ink);
}

const Glyph& GlyphStrike::GlyphOf(char32_t codePoint)
{
    return glyphs_.Find(codePoint, [this](char32_t c) { return Render(c); });
}

const Glyph& GlyphStrike::GlyphAt(unsigned glyphIndex)
{
    return indexedGlyphs_.Find(char32_t(glyphIndex), [this](char32_t i) { return RenderIndex(unsigned(i)); });
}

void GlyphStrike::ActivateSize() const
{
    FT_Activate_Size(size_);
}

bool GlyphStrike::Draws(char32_t codePoint)
{
    const Glyph& g = GlyphOf(codePoint);
    return !g.missing && (g.width > 0 || IsBlank(codePoint));
}

} // namespace surface
