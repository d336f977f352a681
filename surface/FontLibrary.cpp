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

// The size a strike is listed as: pixels to points, halves to the even neighbour.
int StrikePoints(int pixels)
{
    return int(std::nearbyint(pixels * 72.0 / ScreenPixelsPerInch()));
}

} // namespace

FontLibrary& FontLibrary::instance()
{
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : freetype_(initFreeType()) {}

const FontFamily* FontLibrary::familyOf(const QString& name) const
{
    const QString substitute = SubstituteFamily(name);
    return catalog_.find(substitute.isEmpty() ? name : substitute);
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
    std::stable_sort(shorter.begin(), shorter.end(), [](const Candidate& a, const Candidate& b) { return a.pixelSize > b.pixelSize; });
    std::stable_sort(taller.begin(), taller.end(), [](const Candidate& a, const Candidate& b) { return a.pixelSize < b.pixelSize; });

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
    const Choice choice = chooseStyle(*family, request.bold, request.italic);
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
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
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
