#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace surface {

// One glyph as drawn: lit pixels only, never smoothed. Its ink lies within its advance, so the
// width of every prefix of a text is exactly the run its drawing covers.
struct Glyph {
    int advance = 0;  // pixels from this pen position to the next
    int left = 0;     // first ink column after the pen position, >= 0
    int top = 0;      // first ink row below the top of the line box (may be negative)
    int width = 0;
    int height = 0;            // rows held in ink
    int cutRows = 0;           // ink rows below those, left out: no sign can show them
    std::vector<uint8_t> ink;  // width x height, row-major, 1 = lit
    bool missing = false;      // the face has no glyph for the character
    bool mark = false;         // draws over the character before it instead of taking a cell

    int InkHeight() const { return height + cutRows; }  // rows from the first ink row to the last
};

// Cuts off the rows of the glyph outside a line box `lineHeight` pixels tall, so that no glyph
// draws past the line (a strike whose size understates its glyphs, a mark set far above).
inline void ClipToLine(Glyph& g, int lineHeight)
{
    const int inkHeight = g.InkHeight();
    if (g.top >= 0 && g.top + inkHeight <= lineHeight)
        return;
    const int first = std::max(0, -g.top), last = std::max(first, std::min(inkHeight, lineHeight - g.top));
    const int keptLast = std::min(g.height, last), keptFirst = std::min(first, keptLast);
    g.ink.erase(g.ink.begin() + ptrdiff_t(keptLast) * g.width, g.ink.end());
    g.ink.erase(g.ink.begin(), g.ink.begin() + ptrdiff_t(keptFirst) * g.width);
    g.top += first;
    g.height = keptLast - keptFirst;
    g.cutRows = last - first - g.height;
    if (last == first)
        g.width = 0;
}

// Leaves out the rows of the glyph after its first `rows` (0 keeps them all).
inline void KeepRows(Glyph& g, int rows)
{
    if (rows <= 0 || g.height <= rows)
        return;
    g.cutRows += g.height - rows;
    g.height = rows;
    g.ink.resize(size_t(rows) * size_t(g.width));
    g.ink.shrink_to_fit();
}

// Glyphs by code point, each made on first use and kept: texts are measured prefix by prefix.
// The basic plane is paged so a lookup is two indexings. References stay valid for the life of
// the cache.
class GlyphCache {
public:
    // The glyph of codePoint, made by make(codePoint) the first time it is asked for.
    template <class Make>
    const Glyph& Find(char32_t codePoint, Make&& make)
    {
        int32_t& slot = Slot(codePoint);
        if (slot < 0) {
            glyphs_.push_back(make(codePoint));
            slot = int32_t(glyphs_.size() - 1);
        }
        return glyphs_[size_t(slot)];
    }

private:
    using Page = std::array<int32_t, 256>;  // glyph numbers of 256 code points, -1 = not made yet

    int32_t& Slot(char32_t codePoint)
    {
        if (codePoint > 0xffff)
            return otherPlanes_.try_emplace(codePoint, -1).first->second;
        std::unique_ptr<Page>& page = basicPlane_[codePoint >> 8];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(-1);
        }
        return (*page)[codePoint & 0xff];
    }

    std::array<std::unique_ptr<Page>, 256> basicPlane_;  // U+0000..U+FFFF
    std::unordered_map<char32_t, int32_t> otherPlanes_;
    std::deque<Glyph> glyphs_;
};

} // namespace surface
