#pragma once
#include <QStringView>

#include <vector>

namespace render {

// Ends of the extended grapheme clusters of text (a letter with its marks, an emoji sequence, a
// flag, a syllable's dependent signs), as offsets in code units, in order; the last is the
// text's length, and an empty text has none. Found by ICU, so a surrogate pair is never split.
// Throws std::runtime_error when ICU cannot make its break iterator.
std::vector<qsizetype> ClusterEnds(QStringView text);

} // namespace render
