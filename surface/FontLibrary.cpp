#include "surface/FontLibrary.h"

#include "surface/FontSubstitutes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace surface {
namespace {

FT_Library initFreeType()
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    return library;
}

// Character height in pixels of a size in points at the screen's resolution, rounded.
int characterHeight(int points)
{
    const int dpi = ScreenPixelsPerInch();
    return std::max(1, (2 * points * dpi + 72) / 144);
}

// The tallest multiple of a pixel-grid face's size that is offered.
constexpr int MaxGridPixels = 64;

// The size a strike is listed as: pixels to points, halves to the even neighbour.
int StrikePoints(int pixels)
{
    return int(std::nearbyint(pixels * 72.0 / ScreenPixelsPerInch()));
}

// The ink of a few letters: how many pixels are lit, and the glyphs themselves.
struct InkSample {
    int lit = 0;
    std::vector<int> glyphs;  // width, height and pixels of each letter in turn
    bool operator==(const InkSample&) const = default;
};

InkSample inkSample(GlyphStrike& strike)
{
    InkSample sample;
    for (char32_t c : U"AHMWaegmow") {
        const Glyph& g = strike.glyph(c);
        sample.lit += int(std::count(g.ink.begin(), g.ink.end(), uint8_t(1)));
        sample.glyphs.push_back(g.width);
        sample.glyphs.push_back(g.height);
        sample.glyphs.insert(sample.glyphs.end(), g.ink.begin(), g.ink.end());
    }
    return sample;
}

// Rows of the pixel grid an outline face was designed on: the smallest pixel size at which the
// points and advances of its letters all land within a fifth of a pixel of whole pixels (the
// rounded dots of some faces stick out a little). 0 for a face drawn freely.
int gridPixels(FT_Face face)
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

} // namespace

FontLibrary& FontLibrary::instance()
{
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : freetype_(initFreeType()) {}

// An installed family of a standard name is drawn itself; the substitute stands in otherwise.
const FontFamily* FontLibrary::familyOf(const QString& name) const
{
    if (const FontFamily* installed = catalog_.find(name))
        return installed;
    const QString substitute = SubstituteFamily(name);
    return substitute.isEmpty() ? nullptr : catalog_.find(substitute);
}

const FontFamily* FontLibrary::drawingFamily(const QString& name) const
{
    if (const FontFamily* family = familyOf(name))
        return family;
    return catalog_.find(FallbackFamily());
}

// Never a face with a style that was not asked for; among the rest the one that matches most
// of the request, then the normal width and the usual weight. What is missing is synthesized.
FontLibrary::Choice FontLibrary::chooseStyle(const FontFamily& family, bool bold, bool italic)
{
    const int wantedWeight = bold ? 200 : 80;
    auto rank = [&](const FontStyle& s) {
        const bool allowed = (bold || !s.bold()) && (italic || !s.italic());
        const int matched = int(s.bold() == bold) + int(s.italic() == italic);
        return std::make_tuple(!allowed, -matched, std::abs(s.width - 100), std::abs(s.weight - wantedWeight));
    };
    const auto best = std::min_element(family.styles.begin(), family.styles.end(),
                                       [&](const FontStyle& a, const FontStyle& b) { return rank(a) < rank(b); });
    if (best == family.styles.end())
        return {};
    return {&*best, bold && !best->bold(), italic && !best->italic(), bold, italic};
}

// A bold face that has no more ink than the upright one at this size, or an italic face drawn
// exactly as the upright one, would read as regular: the style is synthesized instead.
FontLibrary::Choice FontLibrary::visibleStyle(const FontFamily& family, Choice choice, int points)
{
    auto sameHeight = [](const GlyphStrike* a, const GlyphStrike* b) {
        return a && b && a->characterHeight() == b->characterHeight();
    };
    if (choice.bold && !choice.synthBold) {
        Choice plain = chooseStyle(family, false, choice.italic);
        GlyphStrike* own = primaryStrike(choice, points);
        GlyphStrike* upright = primaryStrike(plain, points);
        if (plain.style != choice.style && sameHeight(own, upright) && inkSample(*own).lit <= inkSample(*upright).lit)
            choice = {plain.style, true, plain.synthItalic, true, choice.italic};
    }
    if (choice.italic && !choice.synthItalic) {
        Choice roman = chooseStyle(family, choice.bold, false);
        roman.synthBold = choice.bold && !roman.style->bold();
        GlyphStrike* own = primaryStrike(choice, points);
        GlyphStrike* upright = primaryStrike(roman, points);
        if (roman.style != choice.style && sameHeight(own, upright) && inkSample(*own) == inkSample(*upright))
            choice = {roman.style, roman.synthBold, true, choice.bold, true};
    }
    return choice;
}

FT_Face FontLibrary::openFace(const FaceFile& file)
{
    auto [it, inserted] = faces_.try_emplace({file.path, file.index});
    if (inserted && freetype_) {
        FT_Face face = nullptr;
        if (FT_New_Face(freetype_.get(), file.path.c_str(), file.index, &face) == 0)
            it->second.reset(face);
    }
    return it->second.get();
}

const FontLibrary::StyleFaces& FontLibrary::facesOf(const FontStyle& style)
{
    auto [it, inserted] = styleFaces_.try_emplace(&style);
    if (!inserted)
        return it->second;
    StyleFaces& faces = it->second;
    for (const FaceFile& file : style.files) {
        const FT_Face face = openFace(file);
        if (!face)
            continue;
        if (FT_IS_SCALABLE(face)) {
            if (!faces.outline)
                faces.outline = face;
            continue;
        }
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size& s = face->available_sizes[i];
            const int pixelSize = s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
            auto same = std::find_if(faces.strikes.begin(), faces.strikes.end(),
                                     [&](const BitmapStrike& b) { return b.pixelSize == pixelSize; });
            // The same size in several files (one per legacy encoding): keep the widest repertoire.
            if (same == faces.strikes.end())
                faces.strikes.push_back({face, i, pixelSize});
            else if (face->num_glyphs > same->face->num_glyphs)
                *same = {face, i, pixelSize};
        }
    }
    // An outline face designed on a pixel grid is crisp only at the grid's size and its
    // multiples: it is offered and drawn at those sizes alone, like a bitmap family.
    if (faces.strikes.empty() && faces.outline)
        if (const int grid = gridPixels(faces.outline); grid > 0) {
            for (int size = grid; size <= MaxGridPixels; size += grid)
                faces.strikes.push_back({faces.outline, -1, size});
            faces.outline = nullptr;
        }
    std::sort(faces.strikes.begin(), faces.strikes.end(),
              [](const BitmapStrike& a, const BitmapStrike& b) { return a.pixelSize < b.pixelSize; });
    return faces;
}

GlyphStrike& FontLibrary::strike(FT_Face face, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic)
{
    std::unique_ptr<GlyphStrike>& s = strikes_[{face, sizeIndex, pixelSize, synthBold, synthItalic}];
    if (!s)
        s = std::make_unique<GlyphStrike>(face, sizeIndex, pixelSize, synthBold, synthItalic);
    return *s;
}

GlyphStrike& FontLibrary::strike(const BitmapStrike& b, const Choice& choice)
{
    return strike(b.face, b.sizeIndex, b.pixelSize, choice.synthBold, choice.synthItalic);
}

// The strike the size list offers as this size; else an outline face scaled to the character
// height; else the nearest strike not taller than it. Null when the family has only taller strikes.
GlyphStrike* FontLibrary::primaryStrike(const Choice& choice, int points)
{
    const StyleFaces& faces = facesOf(*choice.style);
    const int height = characterHeight(points);
    const BitmapStrike* listed = nullptr;
    for (const BitmapStrike& b : faces.strikes)
        if (StrikePoints(b.pixelSize) == points && (!listed || b.pixelSize <= height))
            listed = &b;
    if (listed)
        return &strike(*listed, choice);
    if (faces.outline)
        return &strike(faces.outline, -1, height, choice.synthBold, choice.synthItalic);
    const auto notTaller = std::find_if(faces.strikes.rbegin(), faces.strikes.rend(),
                                        [&](const BitmapStrike& b) { return b.pixelSize <= height; });
    return notTaller == faces.strikes.rend() ? nullptr : &strike(*notTaller, choice);
}

// Pixel fallbacks not taller than height, tallest first, then outline fallbacks at height, then
// the taller pixel fallbacks, shortest first: a taller glyph only where nothing shorter has one.
std::vector<GlyphStrike*> FontLibrary::fallbackStrikes(const Choice& choice, const GlyphStrike* primary, int height)
{
    struct Candidate {
        int pixelSize;
        GlyphStrike* strike;
    };
    std::vector<Candidate> shorter, taller;
    for (const FallbackSource& source : PixelFallbacks()) {
        const FontFamily* family = catalog_.find(QString::fromLatin1(source.family));
        if (!family)
            continue;
        for (const FontStyle& style : family->styles) {
            if (style.bold() || style.italic())
                continue;
            const StyleFaces& faces = facesOf(style);
            for (const BitmapStrike& b : faces.strikes)
                (b.pixelSize <= height ? shorter : taller)
                    .push_back({b.pixelSize, &strike(b.face, b.sizeIndex, b.pixelSize, choice.bold, choice.italic)});
            if (faces.strikes.empty() && faces.outline && source.gridPixels > 0) {
                const int size = std::max(1, height / source.gridPixels) * source.gridPixels;
                (size <= height ? shorter : taller)
                    .push_back({size, &strike(faces.outline, -1, size, choice.bold, choice.italic)});
            }
        }
    }
    std::stable_sort(shorter.begin(), shorter.end(),
                     [](const Candidate& a, const Candidate& b) { return a.pixelSize > b.pixelSize; });
    std::stable_sort(taller.begin(), taller.end(),
                     [](const Candidate& a, const Candidate& b) { return a.pixelSize < b.pixelSize; });

    std::vector<GlyphStrike*> strikes;
    auto add = [&](GlyphStrike* s) {
        if (s != primary && std::find(strikes.begin(), strikes.end(), s) == strikes.end())
            strikes.push_back(s);
    };
    // The same style's nearest strike not taller than the chosen one.
    const StyleFaces& own = facesOf(*choice.style);
    const auto ownShorter = std::find_if(own.strikes.rbegin(), own.strikes.rend(), [&](const BitmapStrike& b) {
        return b.pixelSize <= height && &strike(b, choice) != primary;
    });
    if (ownShorter != own.strikes.rend())
        add(&strike(*ownShorter, choice));
    for (const Candidate& c : shorter)
        add(c.strike);
    for (const QString& name : OutlineFallbacks()) {
        const FontFamily* family = catalog_.find(name);
        if (!family)
            continue;
        const Choice outline = chooseStyle(*family, choice.bold, choice.italic);
        if (const FT_Face face = facesOf(*outline.style).outline)
            add(&strike(face, -1, height, outline.synthBold, outline.synthItalic));
    }
    for (const Candidate& c : taller)
        add(c.strike);
    return strikes;
}

TextFace* FontLibrary::faceFor(const FontSpec& request)
{
    const SpecKey key{request.name.toCaseFolded(), request.points, request.bold, request.italic};
    if (const auto it = resolved_.find(key); it != resolved_.end())
        return it->second.get();

    std::unique_ptr<TextFace>& face = resolved_[key];
    const FontFamily* family = drawingFamily(request.name);
    if (!family)
        return nullptr;
    const Choice choice = visibleStyle(*family, chooseStyle(*family, request.bold, request.italic), request.points);
    const int height = characterHeight(request.points);
    GlyphStrike* primary = primaryStrike(choice, request.points);
    std::vector<GlyphStrike*> fallbacks;
    if (primary) {
        fallbacks = fallbackStrikes(choice, primary, primary->characterHeight());
    } else {
        // Only taller strikes in the family: the fallbacks at the height asked for draw instead.
        const StyleFaces& faces = facesOf(*choice.style);
        GlyphStrike* smallest = faces.strikes.empty() ? nullptr : &strike(faces.strikes.front(), choice);
        fallbacks = fallbackStrikes(choice, smallest, height);
        if (smallest)
            fallbacks.push_back(smallest);
        if (fallbacks.empty())
            return nullptr;
        primary = fallbacks.front();
        fallbacks.erase(fallbacks.begin());
    }
    face = std::make_unique<TextFace>(*primary, std::move(fallbacks));
    return face.get();
}

QStringList FontLibrary::families()
{
    std::lock_guard lock(mutex_);
    QStringList names = catalog_.familyNames();
    for (const QString& standard : StandardFontNames())
        if (familyOf(standard) && !names.contains(standard, Qt::CaseInsensitive))
            names << standard;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList FontLibrary::pixelFamilies()
{
    std::lock_guard lock(mutex_);
    QStringList names;
    for (const QString& name : catalog_.familyNames()) {
        const FontFamily* family = catalog_.find(name);
        if (!family->firstName)
            continue;
        const Choice regular = chooseStyle(*family, false, false);
        const StyleFaces& faces = facesOf(*regular.style);
        if (faces.strikes.empty())
            continue;
        // Cursor and symbol faces with no letters are no fonts for text.
        GlyphStrike& smallest = strike(faces.strikes.front(), regular);
        if (std::any_of(std::begin(U"A0あ가中"), std::end(U"A0あ가中") - 1,
                        [&](char32_t c) { return smallest.draws(c); }))
            names << family->name;
    }
    return names;
}

bool FontLibrary::isInstalled(const QString& family)
{
    std::lock_guard lock(mutex_);
    return familyOf(family) != nullptr;
}

// The regular style's strikes, smallest first; an outline face reports once, first, with the
// character height of 24 points, so the size list offers the standard sizes.
std::vector<FontReport> FontLibrary::enumerate(const QString& name)
{
    std::lock_guard lock(mutex_);
    std::vector<FontReport> reports;
    const FontFamily* family = familyOf(name);
    if (!family)
        return reports;
    const Choice choice = chooseStyle(*family, false, false);
    const StyleFaces& faces = facesOf(*choice.style);
    if (faces.outline) {
        const GlyphStrike& s = strike(faces.outline, -1, characterHeight(24), false, false);
        reports.push_back({s.cellHeight(), s.internalLeading()});
    }
    for (const BitmapStrike& b : faces.strikes) {
        const GlyphStrike& s = strike(b.face, b.sizeIndex, b.pixelSize, false, false);
        reports.push_back({s.cellHeight(), s.internalLeading()});
    }
    return reports;
}

} // namespace surface
