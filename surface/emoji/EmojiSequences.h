#pragma once
#include <QStringView>

namespace surface {

// Whether the code unit after a character may continue an emoji sequence with it: a joiner,
// the emoji presentation selector, the enclosing keycap, a regional indicator or skin tone
// (both behind the high surrogate 0xD83C) or a tag. A cheap test the text's loop can afford;
// EmojiSequenceLength decides.
inline bool MayJoinEmoji(char16_t next)
{
    return next >= 0x200D && (next == 0x200D || next == 0x20E3 || next == 0xFE0F || next == 0xD83C || next == 0xDB40);
}

// Length in code units of the emoji sequence that starts at `at`: a flag (two regional
// indicators), a keycap (0-9, # or * with the enclosing keycap), an emoji with a skin tone or
// a tag sequence, or such emoji joined by zero-width joiners. 0 when none starts there: a lone
// emoji, with or without its presentation selector, is no sequence.
qsizetype EmojiSequenceLength(QStringView text, qsizetype at);

// EmojiSequenceLength for the character at `at`, which ends at `after`, asked only when the next
// code unit passes MayJoinEmoji.
inline qsizetype EmojiSequenceAt(QStringView text, qsizetype at, qsizetype after)
{
    return after < text.size() && MayJoinEmoji(text[after].unicode()) ? EmojiSequenceLength(text, at) : 0;
}

// Whether c is a regional indicator, a letter of the two that make a flag.
inline bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

} // namespace surface
