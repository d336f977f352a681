/*
 * Turns text in logical order into the characters to draw from left to right, using fribidi for
 * bidi levels, Arabic shaping and reordering. Text is first split into code points, and the arrays
 * of types, brackets, levels, joining forms and shaped characters all share that index. Shaping
 * needs logical neighbours, so it precedes reordering; emoji sequences are then restored to
 * reading order and formatting characters dropped. Text below U+0590 in a left-to-right paragraph
 * bypasses all of this.
 */
#include "render/TextLayout.h"

#include "surface/emoji/EmojiSequences.h"

#include <QList>
#include <fribidi.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {
namespace {

// Below U+0590 there is no right-to-left letter, no joining letter and no bidi control, so a
// left-to-right paragraph of such text is drawn as it stands.
bool LeftToRightOnly(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0590; });
}

std::vector<FriBidiChar> CodePoints(QStringView text)
{
    std::vector<FriBidiChar> points;
    points.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate without its partner stays as one code point of its own, so nothing is lost
        // and the index still advances.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            points.push_back(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            points.push_back(c);
        }
    }
    return points;
}

void AppendCodePoint(QString& text, FriBidiChar c)
{
    if (c > 0xFFFF) {
        text.append(QChar::highSurrogate(c));
        text.append(QChar::lowSurrogate(c));
    } else {
        text.append(QChar(char16_t(c)));
    }
}

bool IsBidiFormatting(FriBidiCharType type, FriBidiChar c)
{
    // These three marks carry the bidi types of ordinary strong letters, so they can only be told
    // apart by code.
    constexpr FriBidiChar LeftToRightMark = 0x200E, RightToLeftMark = 0x200F, ArabicLetterMark = 0x061C;
    return FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) || c == LeftToRightMark || c == RightToLeftMark ||
           c == ArabicLetterMark;
}

std::vector<FriBidiCharType> BidiTypes(const std::vector<FriBidiChar>& points)
{
    std::vector<FriBidiCharType> types(points.size());
    fribidi_get_bidi_types(points.data(), FriBidiStrIndex(points.size()), types.data());
    return types;
}

std::vector<FriBidiBracketType> BracketTypes(const std::vector<FriBidiChar>& points,
                                             const std::vector<FriBidiCharType>& types)
{
    std::vector<FriBidiBracketType> brackets(points.size());
    fribidi_get_bracket_types(points.data(), FriBidiStrIndex(points.size()), types.data(), brackets.data());
    return brackets;
}

// Levels of one paragraph; base is the requested direction in, the resolved one out.
std::vector<FriBidiLevel> EmbeddingLevels(const std::vector<FriBidiCharType>& types,
                                          const std::vector<FriBidiBracketType>& brackets, FriBidiParType& base)
{
    std::vector<FriBidiLevel> levels(types.size());
    // The call returns the highest level plus one, so zero can only mean failure.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(types.size()), &base,
                                             levels.data()))
        throw std::runtime_error("fribidi could not resolve the embedding levels of a text of " +
                                 std::to_string(types.size()) + " characters");
    return levels;
}

// An emoji sequence is one picture read in its own order: reversed with a right-to-left run, a
// flag would name another country and a joined sequence would fall apart. Its code points go
// back into reading order where they stand together in the visual order.
void KeepEmojiSequencesInOrder(QStringView logical, std::vector<FriBidiStrIndex>& order,
                               std::vector<FriBidiChar>& visual)
{
    // order gives the logical index at each visual position; place is its inverse, the visual
    // position of each code point.
    std::vector<size_t> place(order.size());
    for (size_t v = 0; v < order.size(); ++v)
        place[size_t(order[v])] = v;
    size_t k = 0;  // the code point at logical[u]
    for (qsizetype u = 0; u < logical.size();) {
        // Surrogates must be paired exactly as in CodePoints, or k would drift away from the
        // indices held in order.
        const bool pair = QChar::isHighSurrogate(logical[u].unicode()) && u + 1 < logical.size() &&
                          QChar::isLowSurrogate(logical[u + 1].unicode());
        const qsizetype next = u + (pair ? 2 : 1);
        const qsizetype length = surface::EmojiSequenceAt(logical, u, next);
        if (length == 0) {
            u = next;
            ++k;
            continue;
        }
        // The length is in code units while place counts code points: a flag has 4 units but 2
        // points.
        const auto count = size_t(logical.mid(u, length).toUcs4().size());
        const auto [lo, hi] = std::minmax_element(place.begin() + ptrdiff_t(k), place.begin() + ptrdiff_t(k + count));
        // Distinct places span exactly count slots only when nothing else stands among them; a
        // sequence that was split up is left as it is.
        if (*hi - *lo + 1 == count) {
            // Copied out first, because the loop below overwrites the slots being read. A flag at
            // logical 0 and 1 that was reversed has places 1 and 0, so the copy holds its
            // characters in reading order and they go back from slot 0 on.
            std::vector<FriBidiChar> characters(count);
            for (size_t j = 0; j < count; ++j)
                characters[j] = visual[place[k + j]];
            const size_t first = *lo;
            for (size_t j = 0; j < count; ++j) {
                // order must change along with visual, because the caller finds the hidden flag of
                // each slot through it.
                order[first + j] = FriBidiStrIndex(k + j);
                visual[first + j] = characters[j];
            }
        }
        u += length;
        k += count;
    }
}

} // namespace

Direction ParagraphDirection(QStringView text)
{
    // An empty text passes this test as well and counts as left to right.
    if (LeftToRightOnly(text))
        return Direction::LeftToRight;
    // Resolving the levels with an open direction applies the rule that skips isolates.
    const std::vector<FriBidiChar> points = CodePoints(text);
    const std::vector<FriBidiCharType> types = BidiTypes(points);
    const std::vector<FriBidiBracketType> brackets = BracketTypes(points, types);
    FriBidiParType base = FRIBIDI_PAR_ON;
    // Called only for the direction it writes to base; the levels are discarded.
    EmbeddingLevels(types, brackets, base);
    // Text with no strong letter, such as digits in brackets, does not resolve to right-to-left
    // and so runs left to right.
    return base == FRIBIDI_PAR_RTL ? Direction::RightToLeft : Direction::LeftToRight;
}

QString VisualText(QStringView logical, Direction paragraph)
{
    // A right-to-left paragraph takes the full route even for plain Latin text, because its
    // punctuation can move: "abc!" is drawn as "!abc".
    if (paragraph == Direction::LeftToRight && LeftToRightOnly(logical))
        return logical.toString();

    const std::vector<FriBidiChar> points = CodePoints(logical);
    const auto n = FriBidiStrIndex(points.size());
    const std::vector<FriBidiCharType> types = BidiTypes(points);
    FriBidiParType base = paragraph == Direction::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    std::vector<FriBidiLevel> levels = EmbeddingLevels(types, BracketTypes(points, types), base);

    std::vector<FriBidiArabicProp> joining(points.size());
    fribidi_get_joining_types(points.data(), n, joining.data());
    // Replaces each joining type in place with the form the letter takes among its neighbours,
    // which fribidi_shape then reads.
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    // Shaping works on a copy, since the original characters are compared with the shaped ones
    // below.
    std::vector<FriBidiChar> shaped = points;
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(),
                  shaped.data());

    // A ligature takes the place of its first letter and leaves a filler in place of the second.
    std::vector<bool> hidden(points.size());
    // Filled before reordering, while shaped and points still share the logical index. The second
    // test on points keeps a filler character that the text itself contained.
    for (size_t i = 0; i < points.size(); ++i)
        hidden[i] = IsBidiFormatting(types[i], points[i]) ||
                    (shaped[i] == FRIBIDI_CHAR_FILL && points[i] != FRIBIDI_CHAR_FILL);

    std::vector<FriBidiStrIndex> order(points.size());
    // Starts as the identity and is permuted together with shaped, so that order[v] then names the
    // logical origin of shaped[v].
    std::iota(order.begin(), order.end(), 0);
    // The NSM flag puts combining marks back after their base letter in right-to-left runs, where
    // plain reversal would leave them before it.
    if (!fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, base, levels.data(), shaped.data(),
                              order.data()))
        throw std::runtime_error("fribidi could not reorder a text of " + std::to_string(n) + " characters");
    KeepEmojiSequencesInOrder(logical, order, shaped);

    QString visual;
    visual.reserve(logical.size());
    // Characters are dropped only at this last step, because the calls above need one entry for
    // every code point.
    for (size_t v = 0; v < points.size(); ++v)
        if (!hidden[size_t(order[v])])
            AppendCodePoint(visual, shaped[v]);
    return visual;
}

} // namespace render
