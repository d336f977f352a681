#include "surface/FontSubstitutes.h"

namespace surface {
namespace {

struct Substitute {
    const char* name;
    const char* family;
};

// Terminal needs an 8-pixel strike for the default 6-point sign text: Spleen 5x8 gives it,
// beside 12, 16, 24, 32 and 64 pixels. Fixedsys is a console face; Terminus has 12 to 32.
// The two sans names are drawn from an outline face, rendered without smoothing.
constexpr Substitute Substitutes[] = {
    {"Terminal", "Spleen"},
    {"Fixedsys", "Terminus"},
    {"System", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
};

} // namespace

QStringList StandardFontNames()
{
    QStringList names;
    for (const Substitute& s : Substitutes)
        names << QString::fromLatin1(s.name);
    return names;
}

QString SubstituteFamily(const QString& name)
{
    for (const Substitute& s : Substitutes)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.family);
    return {};
}

QString FallbackFamily()
{
    return SubstituteFamily(QStringLiteral("System"));
}

// The X11 misc-fixed faces (4x6 to 12x24, with Japanese and Korean 13 and 18 pixels), GNU
// Unifont at 16 pixels for the basic and the upper planes, Misaki for Japanese at 8 pixels.
const std::vector<FallbackSource>& PixelFallbacks()
{
    static const std::vector<FallbackSource> sources = {
        {"Fixed", 0}, {"Unifont", 16}, {"Unifont Upper", 16}, {"MisakiGothic", 8}};
    return sources;
}

const QStringList& OutlineFallbacks()
{
    static const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("Droid Sans Fallback")};
    return families;
}

const QStringList& ShapingFallbacks()
{
    static const QStringList families = {
        QStringLiteral("Lohit Devanagari"), QStringLiteral("Lohit Bengali"), QStringLiteral("Lohit Tamil"),
        QStringLiteral("Khmer OS"),         QStringLiteral("Padauk"),        QStringLiteral("DDC Uchen"),
        QStringLiteral("Noto Sans Syriac"),
    };
    return families;
}

QString EmojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

} // namespace surface
