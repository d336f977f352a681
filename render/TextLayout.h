#pragma once
#include <QString>
#include <QStringView>

// How a message's characters become the glyph string that is drawn from left to right.

namespace render {

enum class Direction { LeftToRight, RightToLeft };

// The direction of the first strong character outside isolates; left to right when there is
// none, so digits and punctuation alone read as before.
Direction ParagraphDirection(QStringView text);

// The text in the order and forms it is drawn, left to right: reordered by the Unicode
// Bidirectional Algorithm under the given paragraph direction (marks stay after their base,
// brackets in right-to-left runs mirrored), Arabic letters in their joined presentation forms
// with the mandatory ligatures, and the bidi formatting characters (embeddings, overrides,
// isolates, directional marks) left out since they have no picture. Meant for text already in
// NFC; a lone surrogate passes through as itself. Throws std::runtime_error when the bidi
// library fails (it only does when out of memory).
QString VisualText(QStringView logical, Direction paragraph);

} // namespace render
