/*
 * Lists the installed font families through fontconfig, or restores the list from a snapshot file,
 * and finds a family by its case-folded name. The constructor tries the snapshot first; it holds
 * while the environment and the stamps of the watched paths equal the recorded ones. Otherwise
 * fontconfig is loaded, its fonts are grouped into families and styles, and a new snapshot is
 * written. Snapshot and FromSnapshot must handle the same fields in the same order. The name index
 * is built last and stores positions in families_, so the list must not be reordered afterwards.
 */
#include "surface/FontCatalog.h"

#include "surface/CacheFile.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace surface {
namespace {

// These deleters let unique_ptr hand each fontconfig object to its own destroy function, on early
// returns too.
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

std::unique_ptr<FcConfig, ConfigDeleter> LoadConfig()
{
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
    FcConfigParseAndLoad(config.get(), nullptr, FcTrue);
    // Must come before FcConfigBuildFonts, which applies the accept and reject rules known by
    // then; added later, the rule would not bring the bitmap fonts into the set.
    FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(AcceptBitmapFonts), FcTrue);
    FcConfigBuildFonts(config.get());
    return config;
}

// The n-th value of a string property, copied out of the pattern. Past the last value it is empty,
// which is what ends the family name loop in ListFamilies.
QString StringAt(FcPattern* p, const char* object, int n)
{
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, n, &s) == FcResultMatch ? QString::fromUtf8(reinterpret_cast<char*>(s))
                                                                 : QString();
}

// Takes the first value only. A number held as a double is cut towards zero, so 80.5 gives 80; a
// property that is absent or of another type gives the fallback.
int IntOr(FcPattern* p, const char* object, int fallback)
{
    int v = 0;
    if (FcPatternGetInteger(p, object, 0, &v) == FcResultMatch)
        return v;
    double d = 0;
    return FcPatternGetDouble(p, object, 0, &d) == FcResultMatch ? int(d) : fallback;
}

std::vector<FontFamily> ListFamilies(FcConfig* config)
{
    const std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
        FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_SCALABLE, FC_VARIABLE, nullptr));
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config, all.get(), objects.get()));
    std::vector<FontFamily> families;
    // Holds positions, not pointers, because push_back may move the families to new storage.
    QHash<QString, size_t> byFoldedName;
    if (!fonts)
        return families;

    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* p = fonts->fonts[i];
        FcBool variable = FcFalse;
        if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
            continue;  // its named instances are listed on their own
        FcChar8* path = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &path) != FcResultMatch)
            continue;
        FcBool scalable = FcFalse;
        // The result can be ignored: without the property the variable keeps FcFalse and the face
        // counts as a bitmap one.
        FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
        const FaceFile file{reinterpret_cast<const char*>(path), IntOr(p, FC_INDEX, 0), scalable != FcFalse};
        const QString styleName = StringAt(p, FC_STYLE, 0);
        const int weight = IntOr(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const int slant = IntOr(p, FC_SLANT, FC_SLANT_ROMAN);
        const int width = IntOr(p, FC_WIDTH, FC_WIDTH_NORMAL);

        // A font may carry several family names and is filed under each. One named "Foo" and "Foo
        // Light" adds its file to both families, but marks only "Foo" as a first name.
        for (int n = 0;; ++n) {
            const QString familyName = StringAt(p, FC_FAMILY, n);
            if (familyName.isEmpty())
                break;
            const QString folded = familyName.toCaseFolded();
            auto it = byFoldedName.find(folded);
            if (it == byFoldedName.end()) {
                it = byFoldedName.insert(folded, families.size());
                families.push_back({familyName, {}});
            }
            // Once set, the mark stays: a later font that has this name in second place does not
            // clear it.
            families[*it].firstName = families[*it].firstName || n == 0;
            std::vector<FontStyle>& styles = families[*it].styles;
            // Files share a style only when its name and all three numbers agree. Bitmap families
            // that keep one size per file thus end up as one style with several files.
            auto style = std::find_if(styles.begin(), styles.end(), [&](const FontStyle& s) {
                return s.name == styleName && s.weight == weight && s.slant == slant && s.width == width;
            });
            if (style == styles.end())
                style = styles.insert(styles.end(), FontStyle{styleName, weight, slant, width, {}});
            style->files.push_back(file);
        }
    }
    // The listing order depends on the cache; sort so every run resolves names the same way.
    for (FontFamily& f : families) {
        for (FontStyle& s : f.styles)
            std::sort(s.files.begin(), s.files.end(), [](const FaceFile& a, const FaceFile& b) {
                return std::tie(a.path, a.index) < std::tie(b.path, b.index);
            });
        std::sort(f.styles.begin(), f.styles.end(), [](const FontStyle& a, const FontStyle& b) {
            return std::tie(a.weight, a.slant, a.width, a.name) < std::tie(b.weight, b.slant, b.width, b.name);
        });
    }
    return families;
}

// Bump when the snapshot's contents change.
constexpr quint32 SnapshotVersion = 1;

// Goes into the digest of the cache file, so a snapshot made under another fontconfig version or
// layout number is refused by ReadCacheFile and built again.
QByteArray SnapshotProducer()
{
    return QByteArrayLiteral("font catalog ") + QByteArray::number(SnapshotVersion) + " fontconfig " +
        QByteArray::number(FcGetVersion());
}

// The environment that chooses fontconfig's configuration and the user's folders.
QStringList ChoosingEnvironment()
{
    // An unset variable and one set to nothing give the same entry, such as "HOME=". The order is
    // fixed, since the lists are compared entry by entry.
    QStringList values;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH",
                             "FONTCONFIG_SYSROOT"})
        values << QLatin1String(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    return values;
}

// Everything whose change may change the catalog: the configuration files read and their
// folders, the font folders, and the places where a user's configuration or fonts would go,
// there or not.
std::set<std::string> WatchedPaths(FcConfig* config)
{
    // A set, so that a folder holding many configuration files is stamped once.
    std::set<std::string> paths;
    // With withFolder the containing folder is watched as well: a file added beside the known ones
    // changes the folder's time but none of theirs.
    auto take = [&](FcStrList* list, bool withFolder) {
        if (!list)
            return;
        while (const FcChar8* path = FcStrListNext(list)) {
            const std::string p = reinterpret_cast<const char*>(path);
            paths.insert(p);
            if (withFolder)
                paths.insert(QFileInfo(QString::fromStdString(p)).absolutePath().toStdString());
        }
        FcStrListDone(list);
    };
    take(FcConfigGetConfigFiles(config), true);
    take(FcConfigGetConfigDirs(config), false);
    take(FcConfigGetFontDirs(config), false);
    const QString home = QDir::homePath();
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    // Paths that do not exist yet are recorded with size -1, so creating one of them later makes
    // the snapshot fail.
    for (const QString& path : {configHome + QStringLiteral("/fontconfig"), configHome + QStringLiteral("/fontconfig/fonts.conf"),
                                configHome + QStringLiteral("/fontconfig/conf.d"), home + QStringLiteral("/.fonts.conf"),
                                home + QStringLiteral("/.fonts.conf.d"), home + QStringLiteral("/.fonts"),
                                dataHome + QStringLiteral("/fonts")})
        paths.insert(path.toStdString());
    return paths;
}

QByteArray Snapshot(const std::vector<FontFamily>& families, FcConfig* config)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Both sides fix the same stream version, so the encoding does not follow the Qt release in
    // use.
    out.setVersion(QDataStream::Qt_6_0);
    out << ChoosingEnvironment();
    const std::set<std::string> watched = WatchedPaths(config);
    // Each list is preceded by its count, which is how FromSnapshot knows where it ends.
    out << quint32(watched.size());
    for (const std::string& path : watched) {
        const FileStamp stamp = StampOf(path);
        out << QByteArray::fromStdString(path) << qint64(stamp.size) << qint64(stamp.mtimeNs);
    }
    out << quint32(families.size());
    for (const FontFamily& family : families) {
        out << family.name << family.firstName << quint32(family.styles.size());
        for (const FontStyle& style : family.styles) {
            out << style.name << qint32(style.weight) << qint32(style.slant) << qint32(style.width)
                << quint32(style.files.size());
            for (const FaceFile& file : style.files)
                out << QByteArray::fromStdString(file.path) << qint32(file.index) << file.scalable;
        }
    }
    return payload;
}

// The families of a snapshot that still holds; none when anything it watched changed.
std::optional<std::vector<FontFamily>> FromSnapshot(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    QStringList environment;
    quint32 watchedCount = 0;
    in >> environment >> watchedCount;
    // An empty payload fails here too, as the first read runs past its end; a missing cache file
    // therefore needs no check of its own.
    if (in.status() != QDataStream::Ok || environment != ChoosingEnvironment())
        return std::nullopt;
    for (quint32 i = 0; i < watchedCount; ++i) {
        QByteArray path;
        qint64 size = 0, mtime = 0;
        in >> path >> size >> mtime;
        // One differing stamp drops the whole snapshot. A folder recorded as missing, with size
        // -1, that now exists is such a difference.
        if (in.status() != QDataStream::Ok || !(StampOf(path.toStdString()) == FileStamp{size, mtime}))
            return std::nullopt;
    }
    std::vector<FontFamily> families;
    quint32 familyCount = 0;
    in >> familyCount;
    // The status is tested on each round, so a count larger than the data stops at the first
    // failed read instead of adding empty families up to that count.
    for (quint32 f = 0; f < familyCount && in.status() == QDataStream::Ok; ++f) {
        FontFamily& family = families.emplace_back();
        quint32 styleCount = 0;
        in >> family.name >> family.firstName >> styleCount;
        for (quint32 s = 0; s < styleCount && in.status() == QDataStream::Ok; ++s) {
            FontStyle& style = family.styles.emplace_back();
            // Read through qint32 and quint32 variables to match the widths Snapshot writes.
            qint32 weight = 0, slant = 0, width = 0;
            quint32 fileCount = 0;
            in >> style.name >> weight >> slant >> width >> fileCount;
            style.weight = weight;
            style.slant = slant;
            style.width = width;
            for (quint32 i = 0; i < fileCount && in.status() == QDataStream::Ok; ++i) {
                QByteArray path;
                qint32 index = 0;
                bool scalable = false;
                in >> path >> index >> scalable;
                style.files.push_back({path.toStdString(), index, scalable});
            }
        }
    }
    // Bytes left over are refused as well: they mean that the data does not have the layout read
    // here.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return families;
}

} // namespace

bool FontStyle::Bold() const
{
    // Demi-bold and heavier count as bold; medium does not.
    return weight >= FC_WEIGHT_DEMIBOLD;
}

bool FontStyle::Italic() const
{
    // Oblique faces count as italic too.
    return slant != FC_SLANT_ROMAN;
}

FontCatalog::FontCatalog(const QString& snapshotFile)
{
    std::optional<std::vector<FontFamily>> kept;
    // An empty file name turns the snapshot off: fontconfig is asked and nothing is written.
    if (!snapshotFile.isEmpty())
        kept = FromSnapshot(ReadCacheFile(snapshotFile, SnapshotProducer()));
    if (kept) {
        families_ = std::move(*kept);
    } else {
        // Kept until the end of the branch because Snapshot still asks it for the paths to watch.
        // The families hold their own copies of names and paths, so they outlast it.
        const auto config = LoadConfig();
        families_ = ListFamilies(config.get());
        if (!snapshotFile.isEmpty())
            WriteCacheFile(snapshotFile, SnapshotProducer(), Snapshot(families_, config.get()));
    }
    for (size_t i = 0; i < families_.size(); ++i)
        byFoldedName_.insert(families_[i].name.toCaseFolded(), i);
}

QStringList FontCatalog::FamilyNames() const
{
    QStringList names;
    for (const FontFamily& f : families_)
        names << f.name;
    // Sorts the copy only; families_ keeps the order that the index refers to.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

const FontFamily* FontCatalog::Find(const QString& family) const
{
    const auto it = byFoldedName_.constFind(family.toCaseFolded());
    // The pointer leads into families_ and is valid only as long as the catalog lives; an unknown
    // name gives null.
    return it == byFoldedName_.constEnd() ? nullptr : &families_[*it];
}

} // namespace surface
