#pragma once
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace render {

// Advance width in pixels of a whole string in the message's font.
using MeasureText = std::function<int(QStringView)>;

// Cuts a message into pieces that fit `width` pixels: the text is trimmed, then each piece
// ends at the last space before the first grapheme cluster (a character with its marks, an
// emoji sequence, a flag) that no longer fits, or just before that cluster when no space came
// first. A piece holds at least one whole cluster and never begins with a blank; when several
// spaces stand before the break, all but the last stay in the piece. Widths are measured on
// whole prefixes ending at cluster boundaries, so kerning and ligatures count as drawn.
std::vector<QString> SplitPieces(const QString& text, int width, const MeasureText& measure);

} // namespace render
