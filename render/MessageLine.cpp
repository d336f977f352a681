/*
 * Converts between a message and its line of fixed columns. Reading takes two steps: the line is
 * cut into strings, then names are looked up in lists and the size is parsed, so the font can be
 * replaced by its whole name in between. Writing pads the same columns. An unknown effect or style
 * becomes -1, while a size that is no number throws.
 */
#include "render/MessageLine.h"

#include <stdexcept>

namespace render {
namespace {

constexpr int FontColumns = 12;  // columns 13-24

// Characters first..last (1-based, inclusive), as much of them as the line has.
QString Columns(const QString& line, int first, int last)
{
    if (first > line.size())
        return {};
    return line.mid(first - 1, last - first + 1);
}

// Never shortens: a longer string comes back whole, so the font is cut before the call.
QString PadRight(const QString& s, int width)
{
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

} // namespace

QString TrimControls(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin].unicode() <= 32)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

QString FormatMessageLine(const QString& effect, const QString& font, int size, const QString& style,
                          const QString& text)
{
    QString number = QString::number(size);
    // With the blank that follows the font, size 6 fills columns 25-28 as three blanks and the
    // digit.
    if (number.size() < 3)
        number.prepend(QString(3 - number.size(), QLatin1Char(' ')));
    return PadRight(effect, 11) + QLatin1Char(' ') + PadRight(font.left(FontColumns), FontColumns) + QLatin1Char(' ') + number +
           QStringLiteral("   ") + PadRight(style, 11) + QStringLiteral("   ") + text;
}

MessageFields ReadMessageLine(const QString& line)
{
    MessageFields f;
    f.effect = TrimControls(Columns(line, 1, 11));
    f.font = TrimControls(Columns(line, 13, 24));
    f.sizeField = Columns(line, 25, 28);
    f.style = TrimControls(Columns(line, 32, 42));
    // Not trimmed, so blanks at either end of the text survive.
    f.text = line.size() > TextColumn - 1 ? line.mid(TextColumn - 1) : QString();
    return f;
}

MessageFields ReadMessageLine(const QString& line, const QString& wholeFont)
{
    MessageFields fields = ReadMessageLine(line);
    // The cut can end in a blank that the field has lost, so it is trimmed before comparing:
    // "Courier New Baltic" is cut to "Courier New " and matches "Courier New".
    if (!wholeFont.isEmpty() && TrimControls(wholeFont.left(FontColumns)) == fields.font)
        fields.font = wholeFont;
    return fields;
}

int ReadSizeField(const QString& sizeField)
{
    bool ok = false;
    // An empty field fails the conversion as well, so a line that ends before its size throws.
    const int value = sizeField.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(sizeField).toStdString());
    return value;
}

int FindFont(const QStringList& fonts, const QString& name)
{
    // A whole name first: "Fixed" is not "Fixedsys", listed before it.
    if (const int whole = int(fonts.indexOf(name)); whole >= 0)
        return whole;
    // Names cut to 12 characters are matched here; an empty name matches the first font.
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].size() >= name.size() && QStringView(fonts[i]).left(name.size()) == name)
            return i;
    return 0;
}

int FindName(const QStringList& items, const QString& name)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Message ReadMessage(const QString& line, const QStringList& fonts)
{
    return ReadMessage(ReadMessageLine(line), fonts);
}

Message ReadMessage(const MessageFields& fields, const QStringList& fonts)
{
    Message message;
    message.points = ReadSizeField(fields.sizeField);
    message.effect = FindName(EffectNames, fields.effect);
    // FindFont returns 0 even for an empty list, so emptiness is tested before indexing.
    message.font = fonts.isEmpty() ? fields.font : fonts[FindFont(fonts, fields.font)];
    message.style = FindName(StyleNames, fields.style);
    message.text = fields.text;
    return message;
}

QString FormatMessageLine(const Message& message)
{
    // value() gives an empty string for -1, so an unknown name is written as blanks and reads back
    // as -1.
    return FormatMessageLine(EffectNames.value(message.effect), message.font, message.points,
                             StyleNames.value(message.style), message.text);
}

} // namespace render
