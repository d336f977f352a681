#pragma once
#include "surface/FontFacts.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace surface {

// A font file as it is on disk now: a cached fact holds only while both stay the same.
struct FileStamp {
    int64_t size = -1;     // bytes; -1 when the file cannot be read
    int64_t mtimeNs = 0;   // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// The facts learned of each font file, kept in one file between runs so that start-up opens no
// font file it already knows. The file is replaced whole through a temporary file and a rename,
// so a reader sees the old or the new one, never a mix; one that is short, garbled, of another
// format or of another FreeType is ignored and built again.
class FontFactsCache {
public:
    // The cache file of this user: fonts.cache in the marquell folder of the user's cache folder.
    static QString UserFile();

    // Reads file; a missing or bad file gives an empty cache.
    explicit FontFactsCache(QString file);

    // Forgets the files that are not in `present`, or that changed since they were learned.
    void KeepOnly(const std::map<std::string, FileStamp>& present);
    // The facts of face `index` of a file with that stamp; null when not learned.
    const FaceFacts* Find(const std::string& path, const FileStamp& stamp, int index) const;
    void Store(const std::string& path, const FileStamp& stamp, int index, FaceFacts facts);
    // Writes the cache if it changed since it was read or written. A cache that cannot be
    // written is reported as a warning: the fonts are still learned, only again next time.
    void Save();

private:
    struct FileFacts {
        FileStamp stamp;
        std::map<int, FaceFacts> faces;  // by face index
    };

    QByteArray serialized() const;
    bool parse(const QByteArray& payload);

    QString file_;
    std::map<std::string, FileFacts> files_;
    bool changed_ = false;
};

} // namespace surface
