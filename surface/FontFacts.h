#pragma once
#include "surface/CodeRanges.h"
#include "surface/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace surface {

// Letters of the scripts a text font covers; a pixel family that draws none of them (cursor or
// symbol faces) is no font for text.
constexpr char32_t TextProbes[] = {U'A', U'0', U'あ', U'가', U'中'};

// One strike of a face as the font layer offers it.
struct StrikeFacts {
    int sizeIndex = -1;   // fixed size of a bitmap face; -1: an outline face on its pixel grid
    int pixelSize = 0;    // character height of the strike, pixels
    FontReport report;    // cell height and internal leading, pixels
    uint8_t probes = 0;   // bit i set: the strike draws TextProbes[i]
    bool operator==(const StrikeFacts&) const = default;
};

// What the font layer learns of one face by opening it, so that later runs need not open it
// again until it is drawn.
struct FaceFacts {
    bool opened = false;    // FreeType read the face; nothing else holds when not
    bool scalable = false;
    int glyphCount = 0;
    // Bitmap faces: one strike per fixed size, in the face's order. Outline faces designed on a
    // pixel grid: the grid's size and its multiples up to 64 pixels. Other outline faces: none.
    std::vector<StrikeFacts> strikes;
    int gridPixels = 0;     // outline faces: rows of the pixel grid they were designed on, 0 if none
    FontReport outlineReport;  // outline faces: the report of the face at 24 points
    CodeRanges maps;        // the characters its character map gives a glyph
    bool operator==(const FaceFacts&) const = default;
};

// Opens face `index` of the file and learns its facts.
FaceFacts LearnFaceFacts(FT_Library library, const std::string& path, int index);

// Character height in pixels of a size in points at the screen's resolution, rounded.
int CharacterHeight(int points);

// The tallest multiple of a pixel-grid face's size that is offered.
constexpr int MaxGridPixels = 64;

} // namespace surface
