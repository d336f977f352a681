#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace surface {

// The standard names of the desktop the preferred font list comes from, and the families of
// this machine that stand in for them.
QStringList StandardFontNames();
// The family drawn for a standard name (letter case ignored); empty for any other name.
QString SubstituteFamily(const QString& name);
// The family drawn for a name that matches no installed family.
QString FallbackFamily();

// Families that draw the characters a strike lacks. A pixel-grid family is an outline face
// designed on a grid of gridPixels rows (0: a family of bitmap strikes), crisp at that height
// and its multiples only.
struct FallbackSource {
    const char* family;
    int gridPixels;
};
// Pixel families, tried by the height of their strikes.
const std::vector<FallbackSource>& PixelFallbacks();
// Outline families drawn at any height, after the pixel families.
const QStringList& OutlineFallbacks();
// Outline families with layout rules for the scripts that need shaping, drawn at any height:
// they shape a run that neither the chosen family nor the fallbacks can.
const QStringList& ShapingFallbacks();
// The colour emoji family whose pictures draw emoji sequences (flags, skin tones, keycaps,
// joined emoji) as one; characters alone never come from it.
QString EmojiFamily();

} // namespace surface
