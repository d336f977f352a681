#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace surface {

// One font file (or one face of a collection) as installed.
struct FaceFile {
    std::string path;
    int index = 0;  // face index inside the file
    bool scalable = false;
};

// The faces of one style of a family ("Regular", "Bold Oblique", ...). A bitmap family may
// spread its strikes over many files, one per pixel size.
struct FontStyle {
    QString name;
    int weight = 80;   // fontconfig scale: 80 regular, 100 medium, 200 bold
    int slant = 0;     // 0 roman, 100 italic, 110 oblique
    int width = 100;   // 100 normal, below condensed
    std::vector<FaceFile> files;
    bool Bold() const;
    bool Italic() const;
};

struct FontFamily {
    QString name;
    std::vector<FontStyle> styles;
    bool firstName = false;  // some face gives it as its first family name, not as a translation
};

// Every installed face, found through a private fontconfig configuration that accepts bitmap
// fonts: the system's own configuration commonly rejects them, which would hide the small
// pixel fonts this program prefers.
class FontCatalog {
public:
    // Reading fontconfig's configuration is most of a small run's start, so the catalog is kept
    // in snapshotFile (a cache file, CacheFile.h) with the stamps of every configuration file
    // and font folder it came from, and the environment that chose them; it is taken from there
    // while they all stay as they were. Otherwise it is listed again and the snapshot rewritten.
    // An empty name: always listed.
    explicit FontCatalog(const QString& snapshotFile = {});

    QStringList FamilyNames() const;  // sorted, letter case ignored
    const FontFamily* Find(const QString& family) const;  // letter case ignored; null if absent

private:
    std::vector<FontFamily> families_;
    QHash<QString, size_t> byFoldedName_;
};

} // namespace surface
