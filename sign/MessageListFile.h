#pragma once
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace sign {

// Bad command-line input. The text says what is wrong and where: "FILE:LINE:COLUMN: reason"
// for a list file's content (lines and columns counted from 1), "FILE: reason" for the file.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message lines of a list file as the window's list shows them (fixed columns, at least
// 45 characters, the text from column 46), one per line in UTF-8; empty lines are passed over.
// Each line is checked as the renderer reads it: the effect and style must be names of the
// window's lists, the size a whole number above 0, the columns between the fields blank and
// the text at most 1000 characters. `fonts` are the fonts the window offers: a font column that
// begins none of them draws with the first, as in the window, and adds a warning.
struct MessageList {
    QStringList lines;
    QStringList warnings;  // "FILE:LINE:COLUMN: text", one per line that needs one
};
// path "-" reads standard input, named "stdin" in messages. Throws InputError.
MessageList ReadMessageList(const QString& path, const QStringList& fonts);

// Checks one line; `where` is "FILE:LINE" and prefixes a fault's text. Returns the warning for
// a font that is not offered, else an empty text. Throws InputError.
QString CheckMessageLine(const QString& line, const QStringList& fonts, const QString& where);

} // namespace sign
