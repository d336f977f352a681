#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace surface {

// A file or folder as it is on disk now: what was learned of it holds only while this stays.
struct FileStamp {
    int64_t size = -1;     // bytes; -1 when it cannot be read
    int64_t mtimeNs = 0;   // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// The user's cache folder for this program: marquell in $XDG_CACHE_HOME or ~/.cache.
QString UserCacheFolder();

// A file of the cache folder holds a payload behind a mark and the payload's digest, and is
// replaced whole through a temporary file and a rename, so that a reader sees the old file or
// the new one, never a mix. The payload of a file that is missing, short, garbled or made by
// another producer (format, library versions) reads as empty.
QByteArray ReadCacheFile(const QString& path, const QByteArray& producer);
// A file that cannot be written is reported as a warning: what it holds is learned again.
void WriteCacheFile(const QString& path, const QByteArray& producer, const QByteArray& payload);

} // namespace surface
