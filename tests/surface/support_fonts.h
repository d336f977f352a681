#pragma once
// The font list the program offers and the sizes its size box shows, computed here the way
// the main window computes them, so the surface is tested on exactly what users can pick.
#include "surface/Font.h"

#include <QStringList>

#include <vector>

namespace surface {

// The preferred font list, in order.
QStringList PreferredFonts();
// The preferred fonts that the font services count as installed.
QStringList InstalledPreferredFonts();
// Report to points: (height - internal leading) * 72 / dpi, halves to the even neighbour.
int ReportPoints(const FontReport& report);
// The size list of a family: the reports merged in order, the standard sizes when the first
// report is 24 points.
std::vector<int> ListedSizes(const QString& family);
// A font request for the family at that size, drawing in `ink`.
FontSpec request(const QString& name, int points, bool bold = false, bool italic = false, Color ink = White);

} // namespace surface
