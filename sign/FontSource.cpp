/*
 * Builds the font and size choices from replaceable callbacks: preferred names are filtered
 * against the installed families, pixel families follow them, and each enumerated report is merged
 * in as a point size.
 */
#include "sign/FontSource.h"
#include "sign/FontSizes.h"

#include <algorithm>

namespace sign {

// The result keeps the spelling in names, not the installed one, and a name given twice stays
// twice.
QStringList FontSource::InstalledOf(const QStringList& names) const
{
    const QStringList installed = families();
    QStringList kept;
    for (const QString& name : names)
        if (installed.contains(name, Qt::CaseInsensitive))
            kept.append(name);
    return kept;
}

QStringList FontSource::Offered(const QStringList& preferred) const
{
    const QStringList installed = InstalledOf(preferred);
    QStringList others;
    for (const QString& family : pixelFamilies())
        if (!installed.contains(family, Qt::CaseInsensitive) && !others.contains(family, Qt::CaseInsensitive))
            others << family;
    std::sort(others.begin(), others.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return installed + others;
}

QStringList FontSource::Sizes(const QString& family) const
{
    QStringList sizes;
    const int dpi = pixelsPerInch();
    // Report order matters: a 24 arriving first brings all the standard sizes, a later one only
    // itself.
    for (const surface::FontReport& report : enumerate(family))
        MergeSize(sizes, ReportPoints(report, dpi));
    return sizes;
}

FontSource FontSource::Installed()
{
    return {surface::InstalledFamilies, surface::EnumFontFamily, surface::ScreenPixelsPerInch,
            surface::PixelFontFamilies};
}

} // namespace sign
