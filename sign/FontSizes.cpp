/*
 * Turns reported font heights into point sizes and gathers them into an ascending list without
 * repeats, which the first size merged may seed with the standard ones.
 */
#include "sign/FontSizes.h"

#include <cmath>

namespace sign {

QStringList StandardSizes()
{
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24")};
}

// At 96 pixels per inch, 14 pixels without leading give 10.5 points, returned as 10.
int ReportPoints(const surface::FontReport& report, int pixelsPerInch)
{
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<int>(
        std::nearbyint(static_cast<double>((report.height - report.internalLeading) * 72) / pixelsPerInch));
}

void MergeSize(QStringList& sizes, int points)
{
    const QString text = QString::number(points);
    for (int i = 0; i < sizes.size(); ++i) {
        const int value = sizes[i].toInt();
        if (value == points)
            return;
        // Merging 12 into 10, 14 stops at 14 and inserts before it.
        if (value > points) {
            sizes.insert(i, text);
            return;
        }
    }
    if (sizes.isEmpty() && points == 24)
        sizes = StandardSizes();
    else
        sizes.append(text);
}

} // namespace sign
