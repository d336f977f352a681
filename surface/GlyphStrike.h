#pragma once
#include <QStringView>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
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
    int height = 0;
    std::vector<uint8_t> ink;  // width x height, row-major, 1 = lit
    bool missing = false;      // the face has no glyph for the character
    bool mark = false;         // draws over the character before it instead of taking a cell
};

// A face at one pixel size, with bold and italic synthesized when the family has no such face.
// Glyphs are rendered once, monochrome, and kept: texts are measured prefix by prefix.
class GlyphStrike {
public:
    // sizeIndex: the fixed size of a bitmap face; -1 scales an outline face to pixelSize.
    GlyphStrike(FT_Face face, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic);
    ~GlyphStrike();
    GlyphStrike(const GlyphStrike&) = delete;
    GlyphStrike& operator=(const GlyphStrike&) = delete;

    int ascent() const { return ascent_; }          // line box top to baseline, pixels
    int cellHeight() const { return cellHeight_; }  // height of the line box, pixels
    int internalLeading() const { return internalLeading_; }
    int characterHeight() const { return cellHeight_ - internalLeading_; }

    // The glyph of a code point; one the face lacks is empty and marked missing. The reference
    // stays valid for the life of the strike.
    const Glyph& glyph(char32_t codePoint);
    // Whether the face draws the character: it has a glyph, and the glyph has ink unless the
    // character is blank.
    bool draws(char32_t codePoint);

private:
    using Page = std::array<int32_t, 256>;  // glyph numbers of 256 code points, -1 = not loaded

    Glyph render(char32_t codePoint);
    void synthesizeBold(Glyph& g) const;
    void synthesizeItalic(Glyph& g) const;

    FT_Face face_;
    FT_Size size_ = nullptr;
    bool synthBold_;
    bool synthItalic_;
    int ascent_ = 0;
    int cellHeight_ = 0;
    int internalLeading_ = 0;
    std::array<std::unique_ptr<Page>, 256> basicPlane_;  // U+0000..U+FFFF, paged
    std::unordered_map<char32_t, int32_t> otherPlanes_;
    std::deque<Glyph> glyphs_;
};

} // namespace surface
