#include "surface/FontFacts.h"

#include "surface/GlyphStrike.h"

#include <algorithm>
#include <memory>

namespace surface {
namespace {

struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Rows of the pixel grid an outline face was designed on: the smallest pixel size at which the
// points and advances of its letters all land within a fifth of a pixel of whole pixels (the
// rounded dots of some faces stick out a little). 0 for a face drawn freely.
int GridPixels(FT_Face face)
{
    const auto em = int64_t(face->units_per_EM);
    if (em <= 0)
        return 0;
    std::vector<int64_t> coordinates;
    for (char32_t c : U"AHMgmo0") {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0)
            continue;
        const FT_Outline& outline = face->glyph->outline;
        for (int i = 0; i < outline.n_points; ++i) {
            coordinates.push_back(outline.points[i].x);
            coordinates.push_back(outline.points[i].y);
        }
        coordinates.push_back(face->glyph->metrics.horiAdvance);
    }
    if (coordinates.size() < 64)
        return 0;
    // v * pixels / em within 1/5 of a whole number, in whole numbers: |5 * (v * pixels mod em)| <= em.
    auto onGrid = [&](int pixels) {
        return std::all_of(coordinates.begin(), coordinates.end(), [&](int64_t v) {
            const int64_t r = ((v * pixels) % em + em) % em;
            return 5 * std::min(r, em - r) <= em;
        });
    };
    for (int pixels = 5; pixels <= 32; ++pixels)
        if (onGrid(pixels))
            return pixels;
    return 0;
}

StrikeFacts StrikeFactsOf(FT_Face face, int sizeIndex, int pixelSize)
{
    GlyphStrike strike(face, sizeIndex, pixelSize, false, false);
    StrikeFacts facts{sizeIndex, pixelSize, {strike.CellHeight(), strike.InternalLeading()}, 0};
    // A colour face draws pictures, not text, though it maps digits for its keycaps.
    if (FT_HAS_COLOR(face))
        return facts;
    for (size_t i = 0; i < std::size(TextProbes); ++i)
        if (strike.Draws(TextProbes[i]))
            facts.probes |= uint8_t(1u << i);
    return facts;
}

} // namespace

int CharacterHeight(int points)
{
    const int dpi = ScreenPixelsPerInch();
    return std::max(1, (2 * points * dpi + 72) / 144);
}

FaceFacts LearnFaceFacts(FT_Library library, const std::string& path, int index)
{
    FaceFacts facts;
    FT_Face opened = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), index, &opened) != 0)
        return facts;
    const std::unique_ptr<FT_FaceRec_, FaceDeleter> face(opened);
    facts.opened = true;
    facts.scalable = FT_IS_SCALABLE(opened);
    facts.glyphCount = int(opened->num_glyphs);
    facts.maps = CodeRanges::Of(opened);
    if (facts.scalable) {
        facts.outlineReport = StrikeFactsOf(opened, -1, CharacterHeight(24)).report;
        facts.gridPixels = GridPixels(opened);
        if (facts.gridPixels > 0)
            for (int size = facts.gridPixels; size <= MaxGridPixels; size += facts.gridPixels)
                facts.strikes.push_back(StrikeFactsOf(opened, -1, size));
        return facts;
    }
    for (int i = 0; i < opened->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = opened->available_sizes[i];
        facts.strikes.push_back(StrikeFactsOf(opened, i, s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height));
    }
    return facts;
}

} // namespace surface
