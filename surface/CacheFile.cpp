/*
 * Stamps paths on disk and keeps payloads in files that are checked on reading. WriteCacheFile
 * stores the mark, the digest and the payload in that order; ReadCacheFile computes the digest
 * again with the caller's producer and compares. The producer itself is not stored, so a file made
 * under another one fails just as a damaged one does.
 */
#include "surface/CacheFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace surface {
namespace {

constexpr char Magic[8] = {'M', 'Q', 'C', 'A', 'C', 'H', 'E', '\n'};
constexpr qsizetype DigestSize = 16;  // MD5 of producer and payload, after the mark

QByteArray Digest(const QByteArray& producer, const QByteArray& payload)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(producer);
    // The line feed keeps the two parts apart: producer "ab" with payload "c" hashes differently
    // from "a" with "bc".
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(payload);
    return hash.result();
}

} // namespace

FileStamp StampOf(const std::string& path)
{
    struct stat s {};
    // A missing path gets size -1, so it equals itself until something appears there.
    if (::stat(path.c_str(), &s) != 0)
        return {};
    return {int64_t(s.st_size), int64_t(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
}

QString UserCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/marquell");
}

QByteArray ReadCacheFile(const QString& path, const QByteArray& producer)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const qsizetype header = qsizetype(sizeof Magic) + DigestSize;
    if (bytes.size() < header || !bytes.startsWith(QByteArrayView(Magic, sizeof Magic)))
        return {};
    const QByteArray payload = bytes.mid(header);
    if (Digest(producer, payload) != bytes.mid(sizeof Magic, DigestSize))
        return {};
    // A valid file with an empty payload looks the same to the caller as a refused one.
    return payload;
}

void WriteCacheFile(const QString& path, const QByteArray& producer, const QByteArray& payload)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("marquell: cannot make the cache folder %s", qPrintable(folder));
        return;
    }
    QSaveFile out(path);
    const QByteArray bytes = QByteArray(Magic, sizeof Magic) + Digest(producer, payload) + payload;
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        qWarning("marquell: cannot write the cache %s: %s", qPrintable(path), qPrintable(out.errorString()));
}

} // namespace surface
