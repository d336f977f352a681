#pragma once
#include "surface/CacheFile.h"
#include "surface/FontFacts.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace surface {

// The facts learned of each font file, keyed by its path, size and time, kept in a cache file
// (CacheFile.h) between runs so that start-up opens no font file it already knows. A file of
// another format or of another FreeType is ignored and built again.
class FontFactsCache {
public:
    // The cache file of this user: fonts.cache in the user's cache folder.
    static QString UserFile();

    // Reads file; a missing or bad file gives an empty cache.
    explicit FontFactsCache(QString file);

    // Forgets the files that are not in `present`, or that changed since they were learned.
    void KeepOnly(const std::map<std::string, FileStamp>& present);
    // The facts of face `index` of a file with that stamp; null when not learned.
    const FaceFacts* Find(const std::string& path, const FileStamp& stamp, int index) const;
    void Store(const std::string& path, const FileStamp& stamp, int index, FaceFacts facts);
    // The digest of a few letters as the strike of pixelSize of face `index` draws them, which
    // tells two families that draw alike apart from others without opening either; empty when
    // not learned.
    QByteArray FindSample(const std::string& path, const FileStamp& stamp, int index, int pixelSize) const;
    void StoreSample(const std::string& path, const FileStamp& stamp, int index, int pixelSize, QByteArray digest);
    // Writes the cache if it changed since it was read or written.
    void Save();

private:
    struct FileFacts {
        FileStamp stamp;
        std::map<int, FaceFacts> faces;  // by face index
        std::map<std::pair<int, int>, QByteArray> samples;  // by face index and pixel size
    };

    FileFacts& FileOf(const std::string& path, const FileStamp& stamp);  // emptied when the stamp is another
    QByteArray Serialized() const;
    bool Parse(const QByteArray& payload);

    QString file_;
    std::map<std::string, FileFacts> files_;
    bool changed_ = false;
};

} // namespace surface
