/*
 * Finds which of a fixed list of font families are installed, works out the point sizes a family
 * offers, and fills in font specs. Sizes come from enumerated reports, converted from pixels to
 * points.
 */
#include "support_fonts.h"

#include <algorithm>
#include <cmath>

namespace surface {

QStringList PreferredFonts()
{
    return {"PC8X8",          "00 Vextrel",  "01 Vextrel", "Acknowledge -BRK-", "Amiga",          "CG Mono",
            "Dina",           "Edit Undo -BRK-", "InsertCoin", "Lini",          "Pixelite",       "ProFontWindows",
            "ProggySquareSZ", "Raize",       "Sheldon",    "Sheldon Narrow",    "Terminal",       "WebbyCaps",
            "Fixedsys",       "MS Sans Serif", "System"};
}

QStringList InstalledPreferredFonts()
{
    QStringList installed;
    for (const QString& name : PreferredFonts())
        if (IsFontInstalled(name))
            installed << name;
    return installed;
}

int ReportPoints(const FontReport& report)
{
    // Leading is not part of the point size: at 96 pixels per inch, height 19 with leading 3 gives
    // 16 * 72 / 96 = 12.
    return int(std::nearbyint(double((report.height - report.internalLeading) * 72) / ScreenPixelsPerInch()));
}

std::vector<int> ListedSizes(const QString& family)
{
    std::vector<int> sizes;
    for (const FontReport& r : EnumFontFamily(family)) {
        const int points = ReportPoints(r);
        // Only a first report of 24 points brings in this whole list; later reports are merged
        // into it.
        if (sizes.empty() && points == 24) {
            sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24};
            continue;
        }
        // Keeps the list sorted and free of repeats, which the binary search itself depends on.
        const auto at = std::lower_bound(sizes.begin(), sizes.end(), points);
        if (at == sizes.end() || *at != points)
            sizes.insert(at, points);
    }
    return sizes;
}

FontSpec request(const QString& name, int points, bool bold, bool italic, Color ink)
{
    FontSpec f;
    f.name = name;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    f.color = ink;
    return f;
}

} // namespace surface
