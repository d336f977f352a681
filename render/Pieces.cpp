#include "render/Pieces.h"

#include "render/GraphemeClusters.h"
#include "render/MessageLine.h"

#include <algorithm>

namespace render {
namespace {

// End of the piece that starts at `start`: only cluster ends are tried, so a letter keeps its
// marks and an emoji sequence or a flag stays whole; a first cluster that alone is wider than
// the sign is the whole piece.
qsizetype CutPosition(QStringView text, qsizetype start, const std::vector<qsizetype>& ends, int width,
                      const MeasureText& measure)
{
    qsizetype cut = start;
    bool spaceSeen = false;
    auto end = std::upper_bound(ends.begin(), ends.end(), start);
    for (qsizetype clusterStart = start; end != ends.end(); clusterStart = *end, ++end) {
        if (text[clusterStart] == u' ') {
            cut = clusterStart;
            spaceSeen = true;
        }
        if (measure(text.mid(start, *end - start)) > width)
            return spaceSeen ? cut : clusterStart > start ? clusterStart : *end;
    }
    return text.size();
}

} // namespace

std::vector<QString> SplitPieces(const QString& text, int width, const MeasureText& measure)
{
    std::vector<QString> pieces;
    const QString trimmed = TrimControls(text);
    // Blanks skipped between pieces always stand alone as clusters (a space before a mark is
    // the exception, and the mark then starts a cluster of its own), so the clusters of the
    // whole text are those of every remainder.
    const std::vector<qsizetype> ends = ClusterEnds(trimmed);
    qsizetype start = 0;
    while (start < trimmed.size()) {
        const qsizetype cut = CutPosition(trimmed, start, ends, width, measure);
        pieces.push_back(trimmed.mid(start, cut - start));
        start = cut;
        while (start < trimmed.size() && trimmed[start].unicode() <= 32)
            ++start;
    }
    return pieces;
}

} // namespace render
