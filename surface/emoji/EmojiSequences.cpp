/*
 * Measures an emoji sequence by reading code points forwards from a given offset.
 * EmojiSequenceLength picks a branch by the first code point: flag, keycap or pictograph. The
 * Reader advances only over what matches, so its final offset less the start is the length in
 * UTF-16 units.
 */
#include "surface/emoji/EmojiSequences.h"

#include <unicode/uchar.h>

namespace surface {
namespace {

constexpr char32_t ZeroWidthJoiner = 0x200D, PresentationSelector = 0xFE0F, Keycap = 0x20E3, BlackFlag = 0x1F3F4,
                   CancelTag = 0xE007F;

bool IsSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

bool IsTag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007E;
}

bool IsKeycapBase(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'#' || c == U'*';
}

bool IsPictograph(char32_t c)
{
    // Digits, # and * carry Unicode's Emoji property too, so they are taken out here; otherwise
    // plain numbers would pass as emoji.
    return u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC) ||
        (u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI) && !IsKeycapBase(c));
}

// Reads code points of a text forwards.
class Reader {
public:
    Reader(QStringView text, qsizetype at) : text_(text), at_(at) { }

    qsizetype At() const { return at_; }
    char32_t Peek() const
    {
        // The end reads as 0, so callers may peek without a bounds check; an unpaired surrogate is
        // returned as it stands.
        if (at_ >= text_.size())
            return 0;
        const char16_t c = text_[at_].unicode();
        if (QChar::isHighSurrogate(c) && at_ + 1 < text_.size() && QChar::isLowSurrogate(text_[at_ + 1].unicode()))
            return QChar::surrogateToUcs4(c, text_[at_ + 1].unicode());
        return c;
    }
    void Skip() { at_ += Peek() > 0xFFFF ? 2 : 1; }
    bool SkipIf(bool (*is)(char32_t))
    {
        // The end is tested apart from Peek, whose 0 there could also be a real U+0000 in the
        // text.
        if (at_ >= text_.size() || !is(Peek()))
            return false;
        Skip();
        return true;
    }
    bool SkipIf(char32_t c)
    {
        if (at_ >= text_.size() || Peek() != c)
            return false;
        Skip();
        return true;
    }

private:
    QStringView text_;
    qsizetype at_;
};

// After an emoji: its presentation selector, a skin tone or a tag sequence. Whether anything
// beyond the selector was read.
bool SkipEmojiModifiers(Reader& r, char32_t emoji)
{
    r.SkipIf(PresentationSelector);
    if (r.SkipIf(IsSkinTone))
        return true;
    if (emoji == BlackFlag && IsTag(r.Peek())) {
        // The cancel tag lies just past IsTag's range, so the loop stops at it. The black flag
        // with five tags and the cancel tag is 7 code points, 14 code units.
        while (r.SkipIf(IsTag)) { }
        r.SkipIf(CancelTag);
        return true;
    }
    return false;
}

} // namespace

qsizetype EmojiSequenceLength(QStringView text, qsizetype at)
{
    Reader r(text, at);
    const char32_t first = r.Peek();
    r.Skip();
    if (IsRegionalIndicator(first))
        return r.SkipIf(IsRegionalIndicator) ? r.At() - at : 0;
    if (IsKeycapBase(first)) {
        r.SkipIf(PresentationSelector);
        return r.SkipIf(Keycap) ? r.At() - at : 0;
    }
    if (!IsPictograph(first))
        return 0;
    // A selector alone leaves this false, so a heart with U+FE0F gives 0, while a thumb with a
    // skin tone gives 2 + 2 = 4.
    bool sequence = SkipEmojiModifiers(r, first);
    while (r.Peek() == ZeroWidthJoiner) {
        // A copy looks past the joiner, so a joiner with no pictograph behind it stays outside the
        // length. Two pictographs above U+FFFF around a joiner give 2 + 1 + 2 = 5.
        Reader joined = r;
        joined.Skip();
        const char32_t next = joined.Peek();
        if (!IsPictograph(next))
            break;
        joined.Skip();
        SkipEmojiModifiers(joined, next);
        r = joined;
        sequence = true;
    }
    return sequence ? r.At() - at : 0;
}

} // namespace surface
