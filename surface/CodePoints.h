#pragma once
#include <QChar>
#include <QStringView>

namespace surface {

// Calls f(codePoint) for each character of text. A surrogate pair is one character and is
// never split; a lone surrogate stands for itself and so finds no glyph.
template <class F>
void ForEachCodePoint(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(char32_t(QChar::surrogateToUcs4(c, text[i + 1].unicode())));
            ++i;
        } else {
            f(char32_t(c));
        }
    }
}

// Characters that draw no ink by nature: spaces, separators, controls and format characters,
// and the few letters defined as blank (Hangul fillers, the blank Braille pattern).
inline bool IsBlank(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0 || c == 0x2800;
    }
}

// Combining marks draw over the character before them instead of taking a cell.
inline bool IsMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}
// Characters that draw nothing and take no cell, whatever a font has for them: format characters
// (joiners, direction marks) and Unicode's default-ignorable ones (the soft hyphen, variation
// selectors, tags, Hangul fillers), which fonts such as Unifont picture as dotted boxes.
bool DrawsNothing(char32_t c);

} // namespace surface
