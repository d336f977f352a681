/*
 * Reads a list file into checked message lines and stops at the first fault with an InputError
 * that names its place. ReadMessageList fetches all bytes at once, cuts them at line feeds,
 * decodes each piece and hands it to CheckMessageLine, which throws through Fail or returns a font
 * warning. Columns are counted from 1 and string indexes from 0, hence the "- 1" at each access.
 */
#include "sign/MessageListFile.h"

#include "sign/Names.h"

#include "render/MessageLine.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdio>

namespace sign {
namespace {

// With the text from column 46 this is 45, so a line whose text is empty still passes.
constexpr int MinLineLength = render::TextColumn - 1;
// The blank columns between the fields.
constexpr int BlankColumns[] = {12, 29, 30, 31, 43, 44, 45};

[[noreturn]] void Fail(const QString& where, int column, const QString& reason)
{
    throw InputError(QStringLiteral("%1:%2: %3").arg(where).arg(column).arg(reason).toStdString());
}

// Column of the first non-blank character from `first` on (1-based), `first` when all are blank.
int FieldStart(const QString& line, int first)
{
    for (int c = first; c <= line.size(); ++c)
        if (line[c - 1] != QLatin1Char(' '))
            return c;
    return first;
}

// The font column is a prefix, since its 12 columns cut longer names. Case matters, and an empty
// name counts as found.
bool BeginsAnyFont(const QStringList& fonts, const QString& name)
{
    for (const QString& font : fonts)
        if (font.startsWith(name))
            return true;
    return false;
}

QByteArray ReadAll(const QString& path, const QString& name)
{
    QFile file;
    // The comma expression sets the file name first and yields the result of open.
    const bool open = path == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!open)
        throw InputError(QStringLiteral("%1: cannot read: %2").arg(name, file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading fails, so only the error state tells a cut-off
    // read from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw InputError(QStringLiteral("%1: cannot read: %2").arg(name, file.errorString()).toStdString());
    return bytes;
}

} // namespace

QString CheckMessageLine(const QString& line, const QStringList& fonts, const QString& where)
{
    // Must come first: the checks below index up to column 45. A line of 30 characters fails at
    // column 31.
    if (line.size() < MinLineLength)
        Fail(where, int(line.size()) + 1,
             QStringLiteral("line too short: a message line fills columns 1 to %1, its text follows from column %2")
                 .arg(MinLineLength)
                 .arg(render::TextColumn));
    for (const int column : BlankColumns)
        if (line[column - 1] != QLatin1Char(' '))
            Fail(where, column,
                 QStringLiteral("a blank belongs here: effect in columns 1-11, font 13-24, size 26-28, style 32-42, "
                                "text from %1")
                     .arg(render::TextColumn));

    const render::MessageFields fields = render::ReadMessageLine(line);
    if (render::FindName(render::EffectNames, fields.effect) < 0)
        Fail(where, FieldStart(line, 1),
             QStringLiteral("unknown effect \"%1\"; the effects are %2").arg(fields.effect, render::EffectNames.join(", ")));
    // An empty field clears number as letters do; 0 and negative numbers convert and fall to the
    // next check.
    bool number = false;
    const int size = fields.sizeField.trimmed().toInt(&number, 10);
    if (!number)
        Fail(where, FieldStart(line, 25),
             QStringLiteral("size \"%1\" is no whole number").arg(fields.sizeField.trimmed()));
    if (size < 1)
        Fail(where, FieldStart(line, 25), QStringLiteral("size %1 is not above 0").arg(size));
    if (render::FindName(render::StyleNames, fields.style) < 0)
        Fail(where, FieldStart(line, 32),
             QStringLiteral("unknown style \"%1\"; the styles are %2").arg(fields.style, render::StyleNames.join(", ")));
    // Exactly 1000 pass; with 1001 the column named is 46 + 1000 = 1046, the first one too many.
    // The count is in UTF-16 units.
    if (fields.text.size() > MaxTextLength)
        Fail(where, render::TextColumn + MaxTextLength,
             QStringLiteral("message text longer than %1 characters").arg(MaxTextLength));

    // The test for an empty list also guards fonts.first() below.
    if (fonts.isEmpty() || BeginsAnyFont(fonts, fields.font))
        return {};
    return QStringLiteral("%1:%2: font \"%3\" is not offered here; drawing with \"%4\", as the window does")
        .arg(where)
        .arg(FieldStart(line, 13))
        .arg(fields.font, fonts.first());
}

MessageList ReadMessageList(const QString& path, const QStringList& fonts)
{
    const QString name = path == QStringLiteral("-") ? QStringLiteral("stdin") : path;
    const QByteArray bytes = ReadAll(path, name);
    MessageList list;
    int number = 0;
    // The views point into bytes without copying, so bytes must stay unchanged until the loop
    // ends.
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))  // a byte order mark some editors put first
        rest = rest.sliced(3);
    while (!rest.isEmpty()) {
        // Counted before empty lines are skipped, so that the number matches the one an editor
        // shows.
        ++number;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView raw = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // Without this an empty line ending in CR LF would hold one character and fail as too
        // short.
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(name).arg(number);
        // Stateless makes a sequence cut off at the line's end an error instead of a wait for more
        // bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder converts only when its result becomes a QString, so the type must be spelled
        // out: with auto, hasError would be asked too early.
        const QString line = utf8(raw);
        if (utf8.hasError())
            throw InputError(QStringLiteral("%1: not UTF-8 text").arg(where).toStdString());
        if (const QString warning = CheckMessageLine(line, fonts, where); !warning.isEmpty())
            list.warnings.append(warning);
        list.lines.append(line);
    }
    if (list.lines.isEmpty())
        throw InputError(QStringLiteral("%1: holds no message line").arg(name).toStdString());
    return list;
}

} // namespace sign
