#include "surface/Font.h"

#include "surface/FontLibrary.h"

namespace surface {

QStringList InstalledFamilies()
{
    return FontLibrary::instance().families();
}

QStringList PixelFontFamilies()
{
    return FontLibrary::instance().pixelFamilies();
}

bool IsFontInstalled(const QString& family)
{
    return FontLibrary::instance().isInstalled(family);
}

std::vector<FontReport> EnumFontFamily(const QString& family)
{
    return FontLibrary::instance().enumerate(family);
}

FontMetrics GetFontMetrics(const FontSpec& font)
{
    return FontLibrary::instance().withFace(font, [](TextFace* s) {
        return s ? FontMetrics{s->cellHeight(), s->ascent(), s->internalLeading()} : FontMetrics{};
    });
}

std::vector<char32_t> MissingCharacters(const FontSpec& font, QStringView text)
{
    return FontLibrary::instance().withFace(
        font, [&](TextFace* s) { return s ? s->missingIn(text) : std::vector<char32_t>{}; });
}

// Fixed rather than asked of the display, so sizes and glyphs never depend on where the
// program runs.
int ScreenPixelsPerInch()
{
    return 96;
}

} // namespace surface
