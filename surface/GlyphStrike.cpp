#include "surface/GlyphStrike.h"

#include "surface/CodePoints.h"

#include FT_BITMAP_H
#include FT_SIZES_H

#include <algorithm>
#include <bit>

namespace surface {
namespace {

int CeilPixels(FT_Pos v)
{
    return int((v + 63) >> 6);
}

// The slot's bitmap, lit or not pixel by pixel: monochrome bits as they are, other bitmaps
// (embedded grey strikes) cut at half intensity so the text still has two colours only.
class SlotBits {
public:
    explicit SlotBits(FT_GlyphSlot slot) : slot_(slot)
    {
        FT_Bitmap_Init(&gray_);
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
            FT_Bitmap_Convert(slot->library, &slot->bitmap, &gray_, 1) == 0)
            levels_ = std::max<int>(2, gray_.num_grays);
    }
    ~SlotBits() { FT_Bitmap_Done(slot_->library, &gray_); }
    SlotBits(const SlotBits&) = delete;
    SlotBits& operator=(const SlotBits&) = delete;

    int Width() const { return int(slot_->bitmap.width); }
    int Rows() const { return int(slot_->bitmap.rows); }

    bool Lit(int row, int column) const
    {
        if (Mono()) {
            const unsigned char* bits = slot_->bitmap.buffer + ptrdiff_t(row) * slot_->bitmap.pitch;
            return (bits[column >> 3] >> (7 - (column & 7))) & 1;
        }
        if (levels_ == 0 || row >= int(gray_.rows) || column >= int(gray_.width))
            return false;
        return 2 * gray_.buffer[ptrdiff_t(row) * gray_.pitch + column] >= levels_;
    }

    // The first and last lit columns of a row; false when none is lit. A monochrome row is
    // looked over a byte at a time, so finding a large glyph's extent costs little.
    bool LitColumns(int row, int& first, int& last) const
    {
        if (!Mono()) {
            first = 0;
            while (first < Width() && !Lit(row, first))
                ++first;
            last = Width() - 1;
            while (last > first && !Lit(row, last))
                --last;
            return first < Width();
        }
        const unsigned char* bits = slot_->bitmap.buffer + ptrdiff_t(row) * slot_->bitmap.pitch;
        const int bytes = (Width() + 7) / 8;
        auto byteAt = [&](int i) {
            const int tail = Width() - 8 * i;  // bits of the byte inside the width
            return tail >= 8 ? bits[i] : (bits[i] & (0xFF << (8 - tail)) & 0xFF);
        };
        int lo = 0;
        while (lo < bytes && byteAt(lo) == 0)
            ++lo;
        if (lo == bytes)
            return false;
        int hi = bytes - 1;
        while (byteAt(hi) == 0)
            --hi;
        first = 8 * lo + std::countl_zero(static_cast<unsigned char>(byteAt(lo)));
        last = 8 * hi + 7 - std::countr_zero(static_cast<unsigned char>(byteAt(hi)));
        return true;
    }

private:
    bool Mono() const { return slot_->bitmap.pixel_mode == FT_PIXEL_MODE_MONO; }

    FT_GlyphSlot slot_;
    FT_Bitmap gray_;
    int levels_ = 0;  // grey levels of the converted bitmap; 0 when there is none
};

// The ink of the rendered slot, cut to its lit rows and columns. Of its rows only those above
// the line box and the first keptRows after them are held (0 holds them all); `ascent` places
// the slot in the line box. The extent is that of all the ink, held or not.
void TakeInk(FT_GlyphSlot slot, int ascent, int keptRows, Glyph& g)
{
    const SlotBits bits(slot);
    int x0 = bits.Width(), x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < bits.Rows(); ++y) {
        int first = 0, last = 0;
        if (!bits.LitColumns(y, first, last))
            continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        if (y0 < 0)
            y0 = y;
        y1 = y;
    }
    g.left = slot->bitmap_left;
    g.top = ascent - slot->bitmap_top;
    if (x1 < 0)
        return;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    g.left += x0;
    g.top += y0;
    g.width = w;
    // Rows above the line box are held too: the line box is where they are clipped off.
    g.height = keptRows > 0 ? std::min(h, std::max(0, -g.top) + keptRows) : h;
    g.cutRows = h - g.height;
    g.ink.assign(size_t(w) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < w; ++x)
            g.ink[size_t(y) * size_t(w) + size_t(x)] = bits.Lit(y0 + y, x0 + x) ? 1 : 0;
}

} // namespace

GlyphStrike::GlyphStrike(FT_Face face, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic, int keptRows,
                         int fitRows)
    : face_(face), synthBold_(synthBold), synthItalic_(synthItalic), keptRows_(keptRows),
      fitRows_(sizeIndex < 0 ? fitRows : 0)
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
    if (fitSize_)
        FT_Done_Size(fitSize_);
    if (size_)
        FT_Done_Size(size_);
}

Glyph GlyphStrike::Render(char32_t codePoint)
{
    Glyph g = RenderIndex(FT_Get_Char_Index(face_, codePoint), keptRows_, true);
    if (g.missing)
        return g;
    // Keep the ink inside the advance: no glyph reaches into its neighbours or left of the pen,
    // so a prefix's width always bounds its drawing.
    if (g.left < 0)
        g.left = 0;
    g.advance = std::max(g.advance, g.left + g.width);
    return g;
}

Glyph GlyphStrike::RenderIndex(unsigned index, int keptRows, bool fit)
{
    FT_Activate_Size(size_);
    Glyph g;
    g.missing = true;
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return g;
    g.missing = false;
    const FT_GlyphSlot slot = face_->glyph;
    g.advance = int((slot->advance.x + 32) >> 6);
    TakeInk(slot, ascent_, keptRows, g);
    if (fit && fitRows_ > 0 && g.InkHeight() > fitRows_)
        FitInk(index, keptRows, g);
    if (synthBold_)
        SynthesizeBold(g);
    if (synthItalic_)
        SynthesizeItalic(g);
    return g;
}

// Sizes are tried from the one the ink's height scales to, a row to spare, downwards: hinting
// does not scale the ink exactly. The smaller ink is centred on the ink it stands for.
void GlyphStrike::FitInk(unsigned index, int keptRows, Glyph& g)
{
    if (!fitSize_ && FT_New_Size(face_, &fitSize_) != 0)
        return;
    const int size = size_->metrics.y_ppem;
    FT_Activate_Size(fitSize_);
    for (int pixels = std::min(size - 1, size * (fitRows_ + 1) / g.InkHeight()); pixels > 0; --pixels) {
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels)) != 0 ||
            FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            break;
        Glyph small;
        TakeInk(face_->glyph, ascent_, keptRows, small);
        if (small.width == 0)
            break;
        if (small.InkHeight() > fitRows_)
            continue;
        small.advance = g.advance;
        small.left = g.left + (g.width - small.width) / 2;
        g = std::move(small);
        break;
    }
    FT_Activate_Size(size_);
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
    for (int y = 1; y < g.InkHeight(); ++y) {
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
    return indexedGlyphs_.Find(char32_t(glyphIndex), [this](char32_t i) { return RenderIndex(unsigned(i), 0); });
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
