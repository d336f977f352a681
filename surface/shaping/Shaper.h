#pragma once
#include "surface/emoji/EmojiSequences.h"
#include "surface/Glyph.h"
#include "surface/GlyphStrike.h"
#include "surface/shaping/HarfBuzzHandles.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct hb_font_t;
struct hb_buffer_t;

namespace surface {

// Scripts whose letters reorder, stack, form conjuncts or join (Indic scripts, Sinhala, Tibetan,
// Myanmar, Khmer, Syriac, N'Ko): one glyph per character cannot draw them. Arabic is not among
// them: its joined forms are chosen before the text reaches the font layer.
inline bool NeedsShaping(char32_t c)
{
    return (c >= 0x0700 && c <= 0x074F)     // Syriac
           || (c >= 0x07C0 && c <= 0x07FF)  // N'Ko
           || (c >= 0x0860 && c <= 0x086F)  // Syriac supplement
           || (c >= 0x0900 && c <= 0x0DFF)  // Devanagari to Sinhala
           || (c >= 0x0F00 && c <= 0x0FFF)  // Tibetan
           || (c >= 0x1000 && c <= 0x109F)  // Myanmar
           || (c >= 0x1780 && c <= 0x17FF)  // Khmer
           || (c >= 0x19E0 && c <= 0x19FF)  // Khmer symbols
           || (c >= 0x1CD0 && c <= 0x1CFF)  // Vedic extensions
           || (c >= 0xA8E0 && c <= 0xA8FF)  // Devanagari extended
           || (c >= 0xA9E0 && c <= 0xA9FF)  // Myanmar extended B
           || (c >= 0xAA60 && c <= 0xAA7F);  // Myanmar extended A
}

// Calls f(codePoint) for the characters of text before the first that needs shaping or may
// start an emoji sequence (see MayJoinEmoji), and returns that character's offset (the text's
// length when none does): text that needs neither is walked once, as before.
template <class F>
qsizetype ForEachCodePointBeforeShaping(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x0700 && NeedsShaping(char32_t(c)))
            return i;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            if (i + 2 < n && MayJoinEmoji(text[i + 2].unicode()))
                return i;
            f(char32_t(QChar::surrogateToUcs4(c, text[i + 1].unicode())));
            ++i;
        } else {
            if (i + 1 < n && MayJoinEmoji(text[i + 1].unicode()))
                return i;
            f(char32_t(c));
        }
    }
    return n;
}

// Calls f(part, shape) for consecutive parts of text (already in drawing order): runs of one
// shaped script with their marks and joiners (shape true), and the text between them (false).
template <class F>
void ForEachShapingRun(QStringView text, F&& f);

// A run as the shaper draws it, from the run's pen position 0: its width, which bounds every
// glyph's ink, and its glyphs (Glyph::left the column of the first ink column, Glyph::top the
// row in the line box), made on first draw since measuring needs the width only.
class ShapedRun {
public:
    // A glyph of a strike with its ink moved right and down, pixels.
    struct Placed {
        const Glyph* source;
        int right = 0;
        int down = 0;
    };
    ShapedRun(std::vector<Placed> placed, int width, int cellHeight);

    int Width() const { return width_; }
    const std::vector<Glyph>& Glyphs();

private:
    std::vector<Placed> placed_;
    int width_;
    int cellHeight_;  // rows below it are cut off
    std::optional<std::vector<Glyph>> glyphs_;
};

// Shapes runs with HarfBuzz over the FreeType faces of the strikes: the shaper chooses the glyphs
// (conjuncts, joined and contextual forms), their order (pre-base vowel signs) and the places of
// marks and subscripts. Runs are kept once shaped, as texts are measured prefix by prefix.
class Shaper {
public:
    explicit Shaper(int ascent, int cellHeight);
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // The run drawn by the first of strikes that has layout rules for the run's script and a
    // glyph for each of its characters; null when none has, so the run is drawn unshaped.
    ShapedRun* Shape(QStringView run, const std::vector<GlyphStrike*>& strikes);

private:
    struct StrikeFont {
        HbFont font;
        std::map<unsigned, bool> laysOut;  // by script tag: whether the face has rules for it
    };

    StrikeFont& FontOf(GlyphStrike& strike);
    bool CanShape(GlyphStrike& strike, QStringView run, unsigned script);
    ShapedRun ShapeWith(GlyphStrike& strike, QStringView run, unsigned script);

    int ascent_;      // of the face the runs are drawn in, pixels
    int cellHeight_;  // line box height, pixels
    HbBuffer buffer_;
    std::map<const GlyphStrike*, StrikeFont> fonts_;
    struct HashText {
        using is_transparent = void;  // found by a view of the run, without a copy
        size_t operator()(QStringView s) const noexcept { return qHash(s); }
    };
    struct SameText {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    std::unordered_map<QString, std::unique_ptr<ShapedRun>, HashText, SameText> runs_;  // null: no strike shapes it
};

namespace detail {
// The script of a character, as HarfBuzz numbers it.
unsigned ScriptOf(char32_t c);
// Whether c continues a shaped run of that script: a character of the script, or a mark,
// joiner or sign shared between scripts.
bool ContinuesShapingRun(char32_t c, unsigned script);
} // namespace detail

template <class F>
void ForEachShapingRun(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype start = 0, i = 0;
    auto next = [&](qsizetype at, qsizetype& after) {
        const char16_t c = text[at].unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < n && QChar::isLowSurrogate(text[at + 1].unicode())) {
            after = at + 2;
            return char32_t(QChar::surrogateToUcs4(c, text[at + 1].unicode()));
        }
        after = at + 1;
        return char32_t(c);
    };
    while (i < n) {
        qsizetype after = 0;
        const char32_t first = next(i, after);
        if (!NeedsShaping(first)) {
            i = after;
            continue;
        }
        if (i > start)
            f(text.mid(start, i - start), false);
        const qsizetype runStart = i;
        const unsigned script = detail::ScriptOf(first);
        i = after;
        while (i < n && detail::ContinuesShapingRun(next(i, after), script))
            i = after;
        f(text.mid(runStart, i - runStart), true);
        start = i;
    }
    if (start < n)
        f(text.mid(start, n - start), false);
}

} // namespace surface
