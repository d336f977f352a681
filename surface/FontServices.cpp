#include "surface/Font.h"

#include "surface/FontLibrary.h"

namespace surface {

QStringList InstalledFamilies()
{
    return FontLibrary::instance().families();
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
    return FontLibrary::instance().withStrike(font, [](GlyphStrike* s) {
        return s ? FontMetrics{s->cellHeight(), s->ascent(), s->internalLeading()} : FontMetrics{};
    });
}

// Fixed rather than asked of the display, so sizes and glyphs never depend on where the
// program runs.
int ScreenPixelsPerInch()
{
    return 96;
}

} // namespace surface
