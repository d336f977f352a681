#pragma once
#include "surface/Font.h"

#include <QStringList>

namespace sign {

// The 11 sizes offered for a scalable font: 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24.
QStringList StandardSizes();

// Point size of a reported font: its height without internal leading, (height - leading) * 72
// / pixelsPerInch, rounded to the nearest whole number with halves going to the even one.
int ReportPoints(const surface::FontReport& report, int pixelsPerInch);

// Merges one size into sizes, an ascending list of whole numbers without repeats. A 24 that
// comes first, into an empty list, brings the standard sizes instead.
void MergeSize(QStringList& sizes, int points);

} // namespace sign
