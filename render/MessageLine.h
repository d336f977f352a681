#pragma once
#include "render/Message.h"

#include <QString>
#include <QStringList>

// A message is one line of fixed columns, made with "%-11s %-12s %3d   %-11s   %s":
// effect (columns 1-11), font cut to 12 characters (13-24), size (25-28, right-aligned),
// style (32-42) and the text from column 46 on. Columns count 16-bit code units from 1.

namespace render {

inline constexpr int TextColumn = 46;  // first column of the message text

// Formats a line. `font` is cut to its first 12 characters here.
QString FormatMessageLine(const QString& effect, const QString& font, int size, const QString& style,
                          const QString& text);

// The columns of a line as read back: effect, font and style trimmed (every code <= 32 off
// both ends), the size field untrimmed (characters 25-28), the text from column 46 on.
// A column partly or wholly beyond the end of the line is as much of it as exists.
struct MessageFields {
    QString effect;
    QString font;
    QString sizeField;
    QString style;
    QString text;
};
MessageFields ReadMessageLine(const QString& line);
// The same for a line beside which the whole name of its font is kept (the window's list): the
// font is that name when the line's columns hold its cut.
MessageFields ReadMessageLine(const QString& line, const QString& wholeFont);

// The size field as a whole number; leading and trailing blanks are skipped.
// Throws std::invalid_argument when it is not one.
int ReadSizeField(const QString& sizeField);

// Position of the font whose whole name is name, else of the first font whose first
// name.size() characters equal name (case counts); 0 when none matches.
int FindFont(const QStringList& fonts, const QString& name);

// Position of name in items, letter case ignored, the whole name; -1 when absent.
int FindName(const QStringList& items, const QString& name);

// The message a line holds: effect and style found by name, letter case ignored; the font is the
// first of `fonts` that begins with the line's font name, the first of them when none does, the
// line's own name when there are none. Throws std::invalid_argument when the size field is no
// whole number.
Message ReadMessage(const QString& line, const QStringList& fonts);
Message ReadMessage(const MessageFields& fields, const QStringList& fonts);

// The line of a message, its names taken from EffectNames and StyleNames.
QString FormatMessageLine(const Message& message);

// Removes every character with a code of 32 or less from both ends.
QString TrimControls(const QString& s);

} // namespace render
