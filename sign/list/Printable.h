#pragma once
#include <QString>
#include <QStringView>

namespace sign {

// The text with every control character (C0, DEL and C1) written as an escape: "\r", "\n",
// "\t", else "\xHH" ("\x1b"). Errors quote input through it, so that every error is one line
// and no input can send escape sequences to the user's terminal. Other characters stay.
QString Printable(QStringView text);

// Writes "marquell: ERROR" on standard error, as one printable line: the program's own errors
// outside the command line's streams (before the window starts, or from it).
void PrintError(const QString& error);

} // namespace sign

namespace sign {

// Printable(text) cut to its first `characters` characters, with "…" where it was cut: what an
// error quotes of a name or word that may be any length.
QString Excerpt(QStringView text, int characters = 40);

} // namespace sign
