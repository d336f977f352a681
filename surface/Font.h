#pragma once
#include "surface/Geometry.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace surface {

// A font as the renderer asks for it. The character height is
// round(points * ScreenPixelsPerInch() / 72) pixels, internal leading excluded.
struct FontSpec {
    QString name = QStringLiteral("System");
    int points = 8;
    bool bold = false;
    bool italic = false;
    Color color = Black;
    // Rows of each glyph a drawing can show, counted from the glyph's first ink row in the line
    // box (a sign's height): the rest is not kept once drawn. 0 keeps every row.
    int shownRows = 0;
    bool operator==(const FontSpec&) const = default;
};

// Fonts are found through fontconfig, bitmap fonts included, and drawn by FreeType without
// smoothing, the same on every display. A name that is neither installed nor a standard name
// draws with the "System" substitute.

// Installed font family names, including the standard names that the font layer maps onto
// fonts of this machine ("Terminal", "Fixedsys", "System", "MS Sans Serif").
QStringList InstalledFamilies();
// The installed families drawn from fixed-size strikes: bitmap families and outline families
// designed on a pixel grid. Sorted, letter case ignored.
QStringList PixelFontFamilies();
// Whether a family of that name is installed, letter case ignored.
bool IsFontInstalled(const QString& family);

// One report of a family's enumeration: character cell height and internal leading, in pixels.
struct FontReport {
    int height = 0;
    int internalLeading = 0;
    bool operator==(const FontReport&) const = default;
};
// One report per bitmap strike; a scalable face gives a single report that converts to
// 24 points. An unknown family gives none.
std::vector<FontReport> EnumFontFamily(const QString& family);

// Metrics of the face a font request draws with, in pixels; all 0 when no font can be found.
// The line box of a text is `height` rows, its baseline `ascent` rows below the top.
struct FontMetrics {
    int height = 0;           // cell height: ascent plus descent
    int ascent = 0;
    int internalLeading = 0;  // height minus the character height
    int CharacterHeight() const { return height - internalLeading; }
};
FontMetrics GetFontMetrics(const FontSpec& font);

// The characters of text, in order of first appearance, that no installed font draws at that
// request: they are drawn as boxes of the character height.
std::vector<char32_t> MissingCharacters(const FontSpec& font, QStringView text);

// Logical pixels per inch of the screen: 96, the same offscreen and under any X server, so
// glyphs come out identical everywhere.
int ScreenPixelsPerInch();

} // namespace surface
