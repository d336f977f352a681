/*
 * Checks fixed-column message lines and turns them into a ListMessage. CheckMessageLine tests the
 * length and the blank columns first, then the fields as render::ReadMessageLine splits them, and
 * throws at the first fault; an unknown font only yields a warning text. MessageOfLine checks
 * nothing, so its callers check the line before or the message after.
 */
#include "sign/list/MessageListFile.h"

#include "sign/Names.h"
#include "sign/list/Printable.h"

#include "render/MessageLine.h"

#include <QCoreApplication>

namespace sign {
namespace {

constexpr int MinLineLength = render::TextColumn - 1;
// The blank columns between the fields.
constexpr int BlankColumns[] = {12, 29, 30, 31, 43, 44, 45};

[[noreturn]] void Fail(const QString& where, int column, const QString& reason)
{
    throw InputError(QStringLiteral("%1:%2: %3").arg(where, QString::number(column), reason).toStdString());
}

// Column of the first non-blank character from `first` on (1-based), `first` when all are blank.
int FieldStart(const QString& line, int first)
{
    // c is a 1-based column, hence the - 1 on indexing. From first = 25, with a lone digit in
    // column 28, the result is 28.
    for (int c = first; c <= line.size(); ++c)
        if (line[c - 1] != QLatin1Char(' '))
            return c;
    return first;
}

bool BeginsAnyFont(const QStringList& fonts, const QString& name)
{
    // The comparison is case-sensitive, and an empty name begins every font.
    for (const QString& font : fonts)
        if (font.startsWith(name))
            return true;
    return false;
}

} // namespace

QString CheckMessageLine(const QString& line, const QStringList& fonts, const QString& where)
{
    // This must come first: the loop over BlankColumns indexes up to column 45 with no length test
    // of its own. A line of 20 characters is reported at column 21, the first one missing.
    if (line.size() < MinLineLength)
        Fail(where, int(line.size()) + 1,
             QCoreApplication::translate(
                 "sign", "line too short: a message line fills columns 1 to %1, its text follows from column %2")
                 .arg(MinLineLength)
                 .arg(render::TextColumn));
    for (const int column : BlankColumns)
        if (line[column - 1] != QLatin1Char(' '))
            Fail(where, column,
                 QCoreApplication::translate(
                     "sign",
                     "a blank belongs here: effect in columns 1-11, font 13-24, size 26-28, style 32-42, "
                     "text from %1")
                     .arg(render::TextColumn));

    const render::MessageFields fields = render::ReadMessageLine(line);
    if (const QString fault = EffectFault(fields.effect); !fault.isEmpty())
        Fail(where, FieldStart(line, 1), fault);
    bool number = false;
    // toInt gives 0 both for "000" and for letters or a blank field; number tells them apart, so
    // that "000" goes on to SizeFault.
    const int size = fields.sizeField.trimmed().toInt(&number, 10);
    if (!number)
        Fail(where, FieldStart(line, 25),
             QCoreApplication::translate("sign", "size \"%1\" is no whole number")
                 .arg(Printable(fields.sizeField.trimmed())));
    if (const QString fault = SizeFault(size); !fault.isEmpty())
        Fail(where, FieldStart(line, 25), fault);
    if (const QString fault = StyleFault(fields.style); !fault.isEmpty())
        Fail(where, FieldStart(line, 32), fault);
    // Points at the first character past the limit: with 1000 characters allowed from column 46,
    // that is column 1046.
    if (const QString fault = TextFault(fields.text); !fault.isEmpty())
        Fail(where, render::TextColumn + MaxTextLength, fault);

    if (fonts.isEmpty() || BeginsAnyFont(fonts, fields.font))
        return {};
    return QCoreApplication::translate(
               "sign", "%1:%2: font \"%3\" is not offered here; drawing with \"%4\", as the window does")
        .arg(where, QString::number(FieldStart(line, 13)), Printable(fields.font), Printable(fonts.first()));
}

ListMessage MessageOfLine(const QString& line, const QStringList& fonts)
{
    return MessageOfLine(render::ReadMessageLine(line), fonts);
}

ListMessage MessageOfLine(const render::MessageFields& fields, const QStringList& fonts)
{
    const int effect = render::FindName(render::EffectNames, fields.effect);
    const int style = render::FindName(render::StyleNames, fields.style);
    // The result of FindFont is used as an index unchecked, so it has to be valid for every list
    // that is not empty.
    return {effect < 0 ? fields.effect : render::EffectNames[effect],
            fonts.isEmpty() ? fields.font : fonts[render::FindFont(fonts, fields.font)],
            fields.sizeField.trimmed().toInt(), style < 0 ? fields.style : render::StyleNames[style], fields.text};
}

} // namespace sign
