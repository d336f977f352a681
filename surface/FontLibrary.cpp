#include "surface/FontLibrary.h"

#include "surface/FontSubstitutes.h"

#include <algorithm>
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
    return {&*best, bold && !best->bold(), italic && !best->italic()};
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

// A bitmap strike of exactly the character height wins; else an outline face scaled to it;
// else the strike nearest to the unrounded height.
GlyphStrike* FontLibrary::strikeFor(const FontSpec& request)
{
    const SpecKey key{request.name.toCaseFolded(), request.points, request.bold, request.italic};
    if (const auto it = resolved_.find(key); it != resolved_.end())
        return it->second;

    GlyphStrike* result = nullptr;
    if (const FontFamily* family = drawingFamily(request.name)) {
        const Choice choice = chooseStyle(*family, request.bold, request.italic);
        const StyleFaces& faces = facesOf(*choice.style);
        const int height = characterHeight(request.points);
        const auto exact = std::find_if(faces.strikes.begin(), faces.strikes.end(),
                                        [&](const BitmapStrike& b) { return b.pixelSize == height; });
        if (exact != faces.strikes.end()) {
            result = &strike(exact->face, exact->sizeIndex, exact->pixelSize, choice.synthBold, choice.synthItalic);
        } else if (faces.outline) {
            result = &strike(faces.outline, -1, height, choice.synthBold, choice.synthItalic);
        } else if (!faces.strikes.empty()) {
            // 72 * pixels against points * dpi: compares with the exact height, no rounding.
            const int64_t target = int64_t(request.points) * ScreenPixelsPerInch();
            const auto nearest = std::min_element(faces.strikes.begin(), faces.strikes.end(),
                                                  [&](const BitmapStrike& a, const BitmapStrike& b) {
                                                      return std::abs(72 * int64_t(a.pixelSize) - target) <
                                                             std::abs(72 * int64_t(b.pixelSize) - target);
                                                  });
            result = &strike(nearest->face, nearest->sizeIndex, nearest->pixelSize, choice.synthBold, choice.synthItalic);
        }
    }
    resolved_.emplace(key, result);
    return result;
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
