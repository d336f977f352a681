#pragma once
#include "surface/CodePoints.h"
#include "surface/emoji/EmojiPictures.h"
#include "surface/emoji/EmojiSequences.h"
#include "surface/FallbackStrike.h"
#include "surface/GlyphStrike.h"
#include "surface/shaping/Shaper.h"

#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace surface {

// A font request as drawn: the strike chosen for it, and for each character that strike lacks
// the first of the fallback strikes that draws it, moved so its baseline is the chosen strike's.
// A glyph taller than the height asked for is drawn from the first fallback no taller than that
// height that draws the character within it, where there is one (a smaller strike of the family,
// a shorter pixel face). A character no strike draws becomes a box of the character height.
// Which strike draws a character is decided once and kept with the glyph.
class TextFace {
public:
    // Gives the fallback strikes, to be tried in order; asked once, when the chosen strike first
    // lacks a character, so that a text the chosen strike draws opens no other font. Each is
    // opened when first tried for a character its face maps.
    using Fallbacks = std::function<std::vector<FallbackStrike>()>;
    using Strikes = std::function<std::vector<GlyphStrike*>()>;

    // The strikes outlive the face. Runs in scripts that need shaping are shaped with the first of
    // the chosen strike, the fallbacks and then the shaping strikes that has layout rules for
    // the script and every character of the run; shapers is asked once, when such a run is met.
    // Emoji sequences are drawn as one picture from the emoji strike, asked for once when the
    // first sequence is met; null when no emoji font is installed.
    // heightLimit: the character height asked for, round(points * 96 / 72) pixels.
    using EmojiSource = std::function<GlyphStrike*()>;
    TextFace(GlyphStrike& primary, int heightLimit, Fallbacks fallbacks, Strikes shapers = {},
             EmojiSource emoji = {});
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    int Ascent() const { return primary_.Ascent(); }  // line box top to baseline, pixels
    int CellHeight() const { return primary_.CellHeight(); }
    int InternalLeading() const { return primary_.InternalLeading(); }
    int CharacterHeight() const { return primary_.CharacterHeight(); }

    // The glyph a character draws with. A mark glyph (Glyph::mark) sits over the character
    // before it and then takes no advance; at the start of a text it takes its own cell.
    // The reference stays valid for the life of the face.
    const Glyph& GlyphOf(char32_t codePoint);
    // Advance width of the whole text, pixels.
    int TextWidth(QStringView text);
    // The one picture of an emoji sequence (see EmojiSequenceLength) at the line box's height;
    // null when no emoji font draws the sequence as one.
    const Glyph* EmojiPicture(QStringView sequence);
    // The characters of text, in order of first appearance, that are drawn as boxes.
    std::vector<char32_t> MissingIn(QStringView text);
    // A run of one script that needs shaping (see ForEachShapingRun) as the shaper draws it; null
    // when no strike has layout rules for it, so it is drawn glyph by glyph.
    ShapedRun* Shaped(QStringView run);

private:
    Glyph Compose(char32_t codePoint);
    GlyphStrike* SourceOf(char32_t codePoint);
    Glyph Box() const;
    std::vector<FallbackStrike>& FallbacksOf();

    GlyphStrike& primary_;
    int heightLimit_;
    Fallbacks findFallbacks_;
    std::optional<std::vector<FallbackStrike>> fallbacks_;
    Strikes findShapers_;
    std::optional<std::vector<GlyphStrike*>> shapingStrikes_;  // the chosen, the fallbacks, the shapers
    std::unique_ptr<Shaper> shaper_;
    EmojiSource findEmoji_;
    bool emojiSought_ = false;
    std::unique_ptr<EmojiPictures> emoji_;
    GlyphCache glyphs_;
};

namespace detail {
struct Pen {
    int x = 0;              // pen position, pixels
    int cellLeft = 0;       // cell of the last character that took one
    int cellAdvance = 0;
    bool hasBase = false;  // a mark now has a character to sit over
};

// Places a glyph that takes a cell of its own.
template <class F>
inline void StepCell(Pen& pen, const Glyph& g, F& f)
{
    pen.cellLeft = pen.x;
    pen.cellAdvance = g.advance;
    pen.hasBase = pen.cellAdvance > 0;
    f(g, pen.x + g.left, pen.x + g.advance);
    pen.x += g.advance;
}

template <class F>
inline void StepGlyph(TextFace& face, Pen& pen, char32_t c, F& f)
{
    const Glyph& g = face.GlyphOf(c);
    if (!g.mark && g.advance == 0 && g.width == 0)
        return;  // nothing drawn (a joiner, a variation selector): a mark after it keeps its base
    if (g.mark && pen.hasBase) {
        const int centred = pen.cellLeft + (pen.cellAdvance - g.advance) / 2 + g.left;
        f(g, std::max(pen.cellLeft, std::min(centred, pen.cellLeft + pen.cellAdvance - g.width)),
          pen.cellLeft + pen.cellAdvance);
        return;
    }
    StepCell(pen, g, f);
}

// An emoji sequence: its one picture; else two regional indicators that make no known flag
// are drawn as they are alone, and any other sequence as its first character.
template <class F>
void StepEmojiSequence(TextFace& face, Pen& pen, QStringView sequence, F& f)
{
    if (const Glyph* picture = face.EmojiPicture(sequence)) {
        StepCell(pen, *picture, f);
        return;
    }
    const char32_t first = QChar::isHighSurrogate(sequence[0].unicode())
                               ? QChar::surrogateToUcs4(sequence[0], sequence[1])
                               : char32_t(sequence[0].unicode());
    if (IsRegionalIndicator(first))
        ForEachCodePoint(sequence, [&](char32_t c) { StepGlyph(face, pen, c, f); });
    else
        StepGlyph(face, pen, first, f);
}

// Text that needs no shaping, with its emoji sequences each drawn as one.
template <class F>
void StepUnshaped(TextFace& face, Pen& pen, QStringView text, F& f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode());
        const qsizetype after = i + (pair ? 2 : 1);
        if (const qsizetype length = EmojiSequenceAt(text, i, after)) {
            StepEmojiSequence(face, pen, text.mid(i, length), f);
            i += length;
            continue;
        }
        StepGlyph(face, pen, pair ? char32_t(QChar::surrogateToUcs4(c, text[i + 1].unicode())) : char32_t(c), f);
        i = after;
    }
}

// The rest of a text from its first character that needs shaping or may start an emoji
// sequence; kept out of line so the loop over text that needs neither stays as tight as it was.
template <bool Draws, class F>
[[gnu::noinline]] void LayOutShaped(TextFace& face, QStringView text, Pen& pen, F& f)
{
    ForEachShapingRun(text, [&](QStringView part, bool shape) {
        ShapedRun* run = shape ? face.Shaped(part) : nullptr;
        if (!run) {
            StepUnshaped(face, pen, part, f);
            return;
        }
        if constexpr (Draws)
            for (const Glyph& g : run->Glyphs())
                f(g, pen.x + g.left, pen.x + run->Width());
        pen.cellLeft = pen.x;
        pen.cellAdvance = run->Width();
        pen.hasBase = pen.cellAdvance > 0;
        pen.x += run->Width();
    });
}
} // namespace detail

// Calls f(glyph, inkLeft, cellRight) for each character of text set from pen position 0:
// inkLeft is the column of the glyph's first ink column, cellRight the end of the cell its ink
// must stay in. A mark is centred over the cell of the character before it. Runs that need
// shaping are drawn as the shaper places their glyphs, each run one cell. Returns the text's
// width: every prefix's width bounds the ink of its characters. An emoji sequence is one cell,
// drawn as one picture. With Draws false, f is not called for shaped runs, whose glyphs are
// then not made.
template <bool Draws = true, class F>
int LayOut(TextFace& face, QStringView text, F&& f)
{
    detail::Pen pen;
    const qsizetype shapedFrom =
        ForEachCodePointBeforeShaping(text, [&](char32_t c) { detail::StepGlyph(face, pen, c, f); });
    if (shapedFrom == text.size())
        return pen.x;
    detail::Pen rest = pen;  // a copy, so the loop's pen never has its address taken
    detail::LayOutShaped<Draws>(face, text.mid(shapedFrom), rest, f);
    return rest.x;
}

} // namespace surface
