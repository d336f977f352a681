#pragma once
#include "surface/Glyph.h"

#include <QStringView>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace surface {

// A face at one pixel size, with bold and italic synthesized when the family has no such face.
// Glyphs are rendered once, monochrome, and kept: texts are measured prefix by prefix.
class GlyphStrike {
public:
    // sizeIndex: the fixed size of a bitmap face; -1 scales an outline face to pixelSize.
    // keptRows: the rows of each glyph held from its first ink row in the line box, for a
    // drawing that can show no more of it (a sign); 0 holds every row. The extent and the
    // advance are those of the whole glyph either way.
    // fitRows: a character whose outline inks more than fitRows rows at pixelSize (accents over
    // a descender, tall brackets) is drawn at the largest size whose ink fits, on the same
    // baseline and in the same advance, so no glyph is taller than the height asked for. Only
    // for a freely scaled outline face: a face designed on a pixel grid is drawn as designed.
    // 0 draws every glyph at pixelSize.
    GlyphStrike(FT_Face face, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic, int keptRows = 0,
                int fitRows = 0);
    ~GlyphStrike();
    GlyphStrike(const GlyphStrike&) = delete;
    GlyphStrike& operator=(const GlyphStrike&) = delete;

    int Ascent() const { return ascent_; }          // line box top to baseline, pixels
    int CellHeight() const { return cellHeight_; }  // height of the line box, pixels
    int InternalLeading() const { return internalLeading_; }
    int CharacterHeight() const { return cellHeight_ - internalLeading_; }
    int KeptRows() const { return keptRows_; }

    // The glyph of a code point, its rows held as keptRows says; one the face lacks is empty and
    // marked missing. The reference stays valid for the life of the strike.
    const Glyph& GlyphOf(char32_t codePoint);
    // Whether the face draws the character: it has a glyph, and the glyph has ink unless the
    // character is blank.
    bool Draws(char32_t codePoint);

    // The glyph at a glyph index of the face, as the shaper names it: ink where the face puts
    // it relative to the pen (left may be negative, the advance may be 0), for the shaper places
    // it, every row held. The reference stays valid for the life of the strike.
    const Glyph& GlyphAt(unsigned glyphIndex);
    FT_Face Face() const { return face_; }
    // Makes this strike's size the face's active one, as FreeType calls on the face then use it.
    void ActivateSize() const;

private:
    Glyph Render(char32_t codePoint);
    Glyph RenderIndex(unsigned glyphIndex, int keptRows, bool fit = false);
    void FitInk(unsigned glyphIndex, int keptRows, Glyph& g);
    void SynthesizeBold(Glyph& g) const;
    void SynthesizeItalic(Glyph& g) const;

    FT_Face face_;
    FT_Size size_ = nullptr;
    bool synthBold_;
    bool synthItalic_;
    int keptRows_;
    int fitRows_;                // 0: every glyph is drawn at the strike's size, whatever its height
    FT_Size fitSize_ = nullptr;  // the smaller sizes of tall glyphs; made when first needed
    int ascent_ = 0;
    int cellHeight_ = 0;
    int internalLeading_ = 0;
    GlyphCache glyphs_;
    GlyphCache indexedGlyphs_;  // by glyph index
};

} // namespace surface
