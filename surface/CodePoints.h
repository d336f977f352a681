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

} // namespace surface
