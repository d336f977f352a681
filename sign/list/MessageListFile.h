#pragma once
#include "sign/list/InputError.h"
#include "sign/list/MessageCheck.h"

#include "render/MessageLine.h"

#include <QString>
#include <QStringList>

namespace sign {

// A plain list holds message lines as the window's list shows them (fixed columns, at least 45
// characters, the text from column 46), one per line. Each line is checked as the renderer
// reads it: the effect and style must be names of the window's lists, the size a whole number
// from MinSize to MaxSize, the columns between the fields blank and the text at most 1000
// characters. `fonts` are the fonts the window offers: a font column that begins none of them
// draws with the first, as in the window, and adds a warning.

// Checks one line; `where` is "FILE:LINE" and prefixes a fault's text, followed by the column.
// Returns the warning for a font that is not offered, else an empty text. Throws InputError.
QString CheckMessageLine(const QString& line, const QStringList& fonts, const QString& where);

// The message a line stands for: the effect and style as the window names them, the font the
// window would draw with (its full family name), or the font column itself when no font is
// offered. Fields of an unchecked line that name nothing stay as they are, a size that is no
// number reads as 0, so that CheckMessage refuses them.
ListMessage MessageOfLine(const QString& line, const QStringList& fonts);
ListMessage MessageOfLine(const render::MessageFields& fields, const QStringList& fonts);

} // namespace sign
