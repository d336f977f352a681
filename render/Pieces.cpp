#include "render/Pieces.h"

#include "render/MessageLine.h"

#include <QTextBoundaryFinder>

namespace render {
namespace {

// Number of leading characters of text that make the next piece. Only grapheme cluster
// boundaries are tried, so a letter keeps its marks and an emoji sequence or a flag stays whole;
// a first cluster that alone is wider than the sign is the whole piece.
qsizetype CutPosition(QStringView text, int width, const MeasureText& measure)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype cut = 0;
    bool spaceSeen = false;
    for (qsizetype start = 0, end = clusters.toNextBoundary(); end > 0; start = end, end = clusters.toNextBoundary()) {
        if (text[start] == u' ') {
            cut = start;
            spaceSeen = true;
        }
        if (measure(text.left(end)) > width)
            return spaceSeen ? cut : start > 0 ? start : end;
    }
    return text.size();
}

} // namespace

std::vector<QString> SplitPieces(const QString& text, int width, const MeasureText& measure)
{
    std::vector<QString> pieces;
    QString rest = TrimControls(text);
    while (!rest.isEmpty()) {
        const qsizetype cut = CutPosition(rest, width, measure);
        pieces.push_back(rest.left(cut));
        rest = TrimControls(rest.mid(cut));
    }
    return pieces;
}

} // namespace render
