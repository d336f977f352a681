#include "render/Pieces.h"

#include "render/MessageLine.h"

#include <algorithm>

namespace render {
namespace {

// Number of leading characters of text that make the next piece.
qsizetype CutPosition(QStringView text, int width, const MeasureText& measure)
{
    qsizetype cut = 0;
    bool spaceSeen = false;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (text[i - 1] == u' ') {
            cut = i - 1;
            spaceSeen = true;
        }
        if (measure(text.left(i)) > width)
            return spaceSeen ? cut : std::max<qsizetype>(i - 1, 1);
    }
    return text.size();
}

// A cut between the two halves of a surrogate pair would leave both pieces with half a
// character, so the piece keeps the whole pair.
qsizetype KeepPairsWhole(QStringView text, qsizetype cut)
{
    if (cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        return cut + 1;
    return cut;
}

} // namespace

std::vector<QString> SplitPieces(const QString& text, int width, const MeasureText& measure)
{
    std::vector<QString> pieces;
    QString rest = TrimControls(text);
    while (!rest.isEmpty()) {
        const qsizetype cut = KeepPairsWhole(rest, CutPosition(rest, width, measure));
        pieces.push_back(rest.left(cut));
        rest = TrimControls(rest.mid(cut));
    }
    return pieces;
}

} // namespace render
