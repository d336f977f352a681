#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <utility>
#include <vector>

namespace surface {

// The characters a face's character map gives a glyph, as ascending, disjoint runs of code
// points, first and last included. Kept with a font's facts, it tells which fallback faces may
// draw a character without opening them.
struct CodeRanges {
    std::vector<std::pair<char32_t, char32_t>> runs;

    bool Contains(char32_t codePoint) const;
    bool operator==(const CodeRanges&) const = default;

    // Every character the face's selected character map maps to a glyph other than glyph 0,
    // which is what the face draws for a character it lacks.
    static CodeRanges Of(FT_Face face);
};

} // namespace surface
