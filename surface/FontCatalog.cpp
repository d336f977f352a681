#include "surface/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace surface {
namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Whitelisting wins over the system's rejectfont rules for non-scalable faces.
constexpr char AcceptBitmapFonts[] =
    "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><selectfont><acceptfont>"
    "<pattern><patelt name=\"scalable\"><bool>false</bool></patelt></pattern>"
    "</acceptfont></selectfont></fontconfig>";

std::unique_ptr<FcConfig, ConfigDeleter> loadConfig()
{
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
    FcConfigParseAndLoad(config.get(), nullptr, FcTrue);
    FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(AcceptBitmapFonts), FcTrue);
    FcConfigBuildFonts(config.get());
    return config;
}

QString stringAt(FcPattern* p, const char* object, int n)
{
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, n, &s) == FcResultMatch ? QString::fromUtf8(reinterpret_cast<char*>(s))
                                                                 : QString();
}

int intOr(FcPattern* p, const char* object, int fallback)
{
    int v = 0;
    if (FcPatternGetInteger(p, object, 0, &v) == FcResultMatch)
        return v;
    double d = 0;
    return FcPatternGetDouble(p, object, 0, &d) == FcResultMatch ? int(d) : fallback;
}

} // namespace

bool FontStyle::bold() const
{
    return weight >= FC_WEIGHT_DEMIBOLD;
}

bool FontStyle::italic() const
{
    return slant != FC_SLANT_ROMAN;
}

FontCatalog::FontCatalog()
{
    const auto config = loadConfig();
    const std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
        FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_SCALABLE, FC_VARIABLE, nullptr));
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config.get(), all.get(), objects.get()));
    if (!fonts)
        return;

    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* p = fonts->fonts[i];
        FcBool variable = FcFalse;
        if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
            continue;  // its named instances are listed on their own
        FcChar8* path = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &path) != FcResultMatch)
            continue;
        FcBool scalable = FcFalse;
        FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
        const FaceFile file{reinterpret_cast<const char*>(path), intOr(p, FC_INDEX, 0), scalable != FcFalse};
        const QString styleName = stringAt(p, FC_STYLE, 0);
        const int weight = intOr(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const int slant = intOr(p, FC_SLANT, FC_SLANT_ROMAN);
        const int width = intOr(p, FC_WIDTH, FC_WIDTH_NORMAL);

        for (int n = 0;; ++n) {
            const QString familyName = stringAt(p, FC_FAMILY, n);
            if (familyName.isEmpty())
                break;
            const QString folded = familyName.toCaseFolded();
            auto it = byFoldedName_.find(folded);
            if (it == byFoldedName_.end()) {
                it = byFoldedName_.insert(folded, families_.size());
                families_.push_back({familyName, {}});
            }
            families_[*it].firstName = families_[*it].firstName || n == 0;
            std::vector<FontStyle>& styles = families_[*it].styles;
            auto style = std::find_if(styles.begin(), styles.end(), [&](const FontStyle& s) {
                return s.name == styleName && s.weight == weight && s.slant == slant && s.width == width;
            });
            if (style == styles.end())
                style = styles.insert(styles.end(), FontStyle{styleName, weight, slant, width, {}});
            style->files.push_back(file);
        }
    }
    // The listing order depends on the cache; sort so every run resolves names the same way.
    for (FontFamily& f : families_) {
        for (FontStyle& s : f.styles)
            std::sort(s.files.begin(), s.files.end(), [](const FaceFile& a, const FaceFile& b) {
                return std::tie(a.path, a.index) < std::tie(b.path, b.index);
            });
        std::sort(f.styles.begin(), f.styles.end(), [](const FontStyle& a, const FontStyle& b) {
            return std::tie(a.weight, a.slant, a.width, a.name) < std::tie(b.weight, b.slant, b.width, b.name);
        });
    }
}

QStringList FontCatalog::familyNames() const
{
    QStringList names;
    for (const FontFamily& f : families_)
        names << f.name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

const FontFamily* FontCatalog::find(const QString& family) const
{
    const auto it = byFoldedName_.constFind(family.toCaseFolded());
    return it == byFoldedName_.constEnd() ? nullptr : &families_[*it];
}

} // namespace surface
