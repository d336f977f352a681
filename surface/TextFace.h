#pragma once
#include "surface/CodePoints.h"
#include "surface/GlyphStrike.h"
#include "surface/Shaper.h"

#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace surface {

// A font request as drawn: the strike chosen for it, and for each character that strike lacks
// the first of the fallback strikes that draws it, moved so its baseline is the chosen strike's.
// A character no strike draws becomes a box of the character height. Which strike draws a
// character is decided once and kept with the glyph.
class TextFace {
public:
    // Gives the fallback strikes, to be tried in order; asked once, when the chosen strike first
    // lacks a character, so that a text the chosen strike draws opens no other font.
    using Fallbacks = std::function<std::vector<GlyphStrike*>()>;

    // The strikes outlive the face. Runs in scripts that need shaping are shaped with the first of
    // the chosen strike, the fallbacks and then the shaping strikes that has layout rules for
    // the script and every character of the run; shapers is asked once, when such a run is met.
    TextFace(GlyphStrike& primary, Fallbacks fallbacks, Fallbacks shapers = {});
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    int ascent() const { return primary_.ascent(); }  // line box top to baseline, pixels
    int cellHeight() const { return primary_.cellHeight(); }
    int internalLeading() const { return primary_.internalLeading(); }
    int characterHeight() const { return primary_.characterHeight(); }

    // The glyph a character draws with. A mark glyph (Glyph::mark) sits over the character
    // before it and then takes no advance; at the start of a text it takes its own cell.
    // The reference stays valid for the life of the face.
    const Glyph& glyph(char32_t codePoint);
    // Advance width of the whole text, pixels.
    int textWidth(QStringView text);
    // The characters of text, in order of first appearance, that are drawn as boxes.
    std::vector<char32_t> missingIn(QStringView text);
    // A run of one script that needs shaping (see ForEachShapingRun) as the shaper draws it; null
    // when no strike has layout rules for it, so it is drawn glyph by glyph.
    ShapedRun* Shaped(QStringView run);

private:
    Glyph compose(char32_t codePoint);
    Glyph box() const;
    const std::vector<GlyphStrike*>& fallbacks();

    GlyphStrike& primary_;
    Fallbacks findFallbacks_;
    std::optional<std::vector<GlyphStrike*>> fallbacks_;
    Fallbacks findShapers_;
    std::optional<std::vector<GlyphStrike*>> shapingStrikes_;  // the chosen, the fallbacks, the shapers
    std::unique_ptr<Shaper> shaper_;
    GlyphCache glyphs_;
};

// Calls f(glyph, inkLeft, cellRight) for each character of text set from pen position 0:
// inkLeft is the column of the glyph's first ink column, cellRight the end of the cell its ink
// must stay in. A mark is centred over the cell of the character before it. Runs that need
// shaping are drawn as the shaper places their glyphs, each run one cell. Returns the text's
// width: every prefix's width bounds the ink of its characters. With Draws false, f is not
// called for shaped runs, whose glyphs are then not made.
template <bool Draws = true, class F>
int LayOut(TextFace& face, QStringView text, F&& f)
{
    int pen = 0, cellLeft = 0, cellAdvance = 0;
    bool hasBase = false;
    auto glyphByGlyph = [&](char32_t c) {
        const Glyph& g = face.glyph(c);
        if (!g.mark && g.advance == 0 && g.width == 0)
            return;  // nothing drawn (a joiner, a variation selector): a mark after it keeps its base
        if (g.mark && hasBase) {
            const int centred = cellLeft + (cellAdvance - g.advance) / 2 + g.left;
            f(g, std::max(cellLeft, std::min(centred, cellLeft + cellAdvance - g.width)), cellLeft + cellAdvance);
            return;
        }
        cellLeft = pen;
        cellAdvance = g.advance;
        hasBase = cellAdvance > 0;
        f(g, pen + g.left, pen + g.advance);
        pen += g.advance;
    };
    if (!NeedsShaping(text)) {
        ForEachCodePoint(text, glyphByGlyph);
        return pen;
    }
    ForEachShapingRun(text, [&](QStringView part, bool shape) {
        ShapedRun* run = shape ? face.Shaped(part) : nullptr;
        if (!run) {
            ForEachCodePoint(part, glyphByGlyph);
            return;
        }
        if constexpr (Draws)
            for (const Glyph& g : run->Glyphs())
                f(g, pen + g.left, pen + run->Width());
        cellLeft = pen;
        cellAdvance = run->Width();
        hasBase = cellAdvance > 0;
        pen += run->Width();
    });
    return pen;
}

} // namespace surface
