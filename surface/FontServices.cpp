#include "surface/Font.h"

#include "surface/FontLibrary.h"

namespace surface {

QStringList InstalledFamilies()
{
    return FontLibrary::Instance().Families();
}

QStringList PixelFontFamilies()
{
    return FontLibrary::Instance().PixelFamilies();
}

bool IsFontInstalled(const QString& family)
{
    return FontLibrary::Instance().IsInstalled(family);
}

std::vector<FontReport> EnumFontFamily(const QString& family)
{
    return FontLibrary::Instance().Enumerate(family);
}

FontMetrics GetFontMetrics(const FontSpec& font)
{
    return FontLibrary::Instance().WithFace(font, [](TextFace* s) {
        return s ? FontMetrics{s->CellHeight(), s->Ascent(), s->InternalLeading()} : FontMetrics{};
    });
}

std::vector<char32_t> MissingCharacters(const FontSpec& font, QStringView text)
{
    return FontLibrary::Instance().WithFace(
        font, [&](TextFace* s) { return s ? s->MissingIn(text) : std::vector<char32_t>{}; });
}

// Fixed rather than asked of the display, so sizes and glyphs never depend on where the
// program runs.
int ScreenPixelsPerInch()
{
    return 96;
}

} // namespace surface
