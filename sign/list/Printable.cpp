/*
 * Makes text fit for a one-line message by escaping its control characters. PrintError and Excerpt
 * both go through Printable.
 */
#include "sign/list/Printable.h"

#include <cstdio>

namespace sign {

QString Printable(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F))
            shown += c;
        else if (u == '\n')
            shown += QLatin1String("\\n");
        else if (u == '\r')
            shown += QLatin1String("\\r");
        else if (u == '\t')
            shown += QLatin1String("\\t");
        else
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
    }
    return shown;
}

void PrintError(const QString& error)
{
    // The line end is added after Printable has run, which would otherwise escape it too.
    std::fputs(("marquell: " + Printable(error) + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

} // namespace sign

namespace sign {

QString Excerpt(QStringView text, int characters)
{
    if (text.size() <= characters)
        return Printable(text);
    // Cutting before escaping never splits an escape, but the result may be longer than
    // characters.
    return Printable(text.first(characters)) + QChar(0x2026);
}

} // namespace sign
